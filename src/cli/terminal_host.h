#pragma once

#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "core/host.h"

namespace orbenal::cli {

// Log lines go to standard error (and a log file); a progress bar is drawn on a
// terminal; message boxes become "[message] " lines; the save dialog is answered
// from the command line's arguments.
class TerminalHost : public Host {
 public:
  TerminalHost(bool showProgress, const std::string& logPath);

  void log(std::string_view line) override;
  void progress(int position, int maximum) override;
  void fileCounter(int current, int total) override;
  void messageBox(std::string_view text) override;
  std::optional<std::string> askSaveFileName() override;
  bool stopRequested() override;  // after SIGINT or SIGTERM

  void setSaveAnswers(std::deque<std::string> answers) { saveAnswers_ = std::move(answers); }

 private:
  void clearBar();
  void drawBar();

  bool showProgress_;
  std::unique_ptr<std::ofstream> logFile_;
  std::deque<std::string> saveAnswers_;
  int position_ = 0;
  int maximum_ = 0;
  std::string counter_ = "0 / 0";
  bool barShown_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace orbenal::cli
