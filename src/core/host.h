#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_result.h"

namespace orbenal {

// Thrown where a job finds that it is to stop at once (the window is closing, the
// command line got a signal, a batch dropped the file). Not an Error, so that no
// handler of errors takes it for one; unwinding removes the job's temporary outputs.
struct Stopped {};

// Everything a job asks of its surroundings: the window implements it with queued
// calls to the GUI thread, the command line with a terminal, tests with a recorder.
struct Host {
  virtual void log(std::string_view line) = 0;                 // one whole line
  virtual void progress(int position, int maximum) = 0;        // the progress bar
  virtual void fileCounter(int /*current*/, int /*total*/) {}  // "current / total" of a run
  virtual void messageBox(std::string_view text) = 0;          // modal in the window
  virtual std::optional<std::string> askSaveFileName() = 0;    // empty: cancelled
  virtual void fileDone(const FileResult& /*result*/) {}       // after each file of a batch
  // Whether the job is to stop at once; asked from any of the job's threads.
  virtual bool stopRequested() { return false; }
  // Throws Stopped when the job is to stop: called once per piece of work (a few
  // megabytes of input, or a hundred scans).
  void stopIfRequested() {
    if (stopRequested()) throw Stopped{};
  }
  virtual ~Host() = default;
};

}  // namespace orbenal
