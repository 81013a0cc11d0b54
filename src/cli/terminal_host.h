#pragma once

#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "core/host.h"

namespace orbenal::cli {

// The command line's surroundings of a job. Standard error shows, by verbosity,
// errors only; or errors, warnings, message boxes ("[message] " lines), a progress bar
// (when drawn at all) and a summary line per file; or the whole log. A --log file
// always gets the whole log. The save dialog is answered from the arguments.
class TerminalHost : public Host {
 public:
  TerminalHost(Verbosity verbosity, bool drawsBar, const std::string& logPath,
               std::FILE* err = stderr);

  void log(std::string_view line) override;
  void progress(int position, int maximum) override;
  void fileCounter(int current, int total) override;
  void messageBox(std::string_view text) override;
  std::optional<std::string> askSaveFileName() override;
  void fileDone(const FileResult& result) override;

  void setSaveAnswers(std::deque<std::string> answers) { saveAnswers_ = std::move(answers); }
  // A line for standard error outside the log (summaries, warnings, the run's own
  // errors): shown unless quiet, an error line always.
  void say(std::string_view line);
  // Takes the bar off the terminal at the end of the run.
  void finish();

  const std::vector<FileResult>& results() const { return results_; }

 private:
  void print(std::string_view line);
  void clearBar();
  void advance(double share);  // the share of the whole run done, never going back

  Verbosity verbosity_;
  bool drawsBar_;
  std::FILE* err_;
  std::unique_ptr<std::ofstream> logFile_;
  std::deque<std::string> saveAnswers_;
  std::vector<FileResult> results_;
  int current_ = 0;  // the file under way, from 1
  int total_ = 0;
  double shown_ = 0;  // the share the bar shows
  int shownCells_ = -1;
  int shownFile_ = -1;
  bool barShown_ = false;
};

}  // namespace orbenal::cli
