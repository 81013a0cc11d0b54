#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_result.h"

namespace orbenal {

// Everything a job asks of its surroundings: the window implements it with queued
// calls to the GUI thread, the command line with a terminal, tests with a recorder.
struct Host {
  virtual void log(std::string_view line) = 0;                 // one whole line
  virtual void progress(int position, int maximum) = 0;        // the progress bar
  virtual void fileCounter(int /*current*/, int /*total*/) {}  // "current / total" of a run
  virtual void processPendingMessages() {}                   // a chance to react between work items
  virtual void messageBox(std::string_view text) = 0;        // modal in the window
  virtual std::optional<std::string> askSaveFileName() = 0;  // empty: cancelled
  virtual void fileDone(const FileResult& /*result*/) {}     // after each file of a batch
  virtual ~Host() = default;
};

}  // namespace orbenal
