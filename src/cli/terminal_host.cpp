/*
 * Routes a job's log, message boxes and progress to standard error by verbosity and to an optional
 * log file, and keeps each file's result for the caller. Every shown line goes through print,
 * which takes the progress bar off the line, writes the text and draws the bar again beneath it.
 * Progress reaches advance as a share of the whole run: fileCounter sets the file under way,
 * progress adds the share done within it, and fileDone closes it; advance keeps the highest share
 * seen, so the bar never moves back.
 */
#include "cli/terminal_host.h"

#include <algorithm>

#include "cli/summary.h"
#include "core/error.h"

namespace orbenal::cli {
namespace {

constexpr int kBarCells = 40;

// The log's error lines ("Error: ...") reach standard error in every mode.
bool isError(std::string_view line) { return line.starts_with("Error"); }

}  // namespace

TerminalHost::TerminalHost(Verbosity verbosity, bool drawsBar, const std::string& logPath,
                           std::FILE* err)
    : verbosity_(verbosity), drawsBar_(drawsBar && verbosity != Verbosity::Quiet), err_(err) {
  if (logPath.empty()) return;
  logFile_ = std::make_unique<std::ofstream>(logPath, std::ios::binary | std::ios::trunc);
  // An existing log file is emptied by trunc; a file that cannot be opened stops the host from
  // being built at all.
  if (!*logFile_) throw Error("Cannot create file", SourcePlace{logPath, 0});
}

void TerminalHost::log(std::string_view line) {
  if (logFile_) *logFile_ << line << '\n';
  if (verbosity_ == Verbosity::Verbose || isError(line)) print(line);
}

void TerminalHost::messageBox(std::string_view text) {
  const std::string line = "[message] " + std::string(text);
  if (logFile_) *logFile_ << line << '\n';
  if (verbosity_ != Verbosity::Quiet) print(line);
}

void TerminalHost::say(std::string_view line) {
  if (verbosity_ != Verbosity::Quiet || isError(line)) print(line);
}

void TerminalHost::fileDone(const FileResult& result) {
  results_.push_back(result);
  if (result.error.empty()) {
    say(summaryLine(result));
    if (const auto warning = zeroScanWarning(result)) {
      // say never writes to the log file, so the warning is put there here as well.
      if (logFile_) *logFile_ << *warning << '\n';
      say(*warning);
    }
  }
  if (total_ > 0) advance(static_cast<double>(current_) / total_);
}

void TerminalHost::progress(int position, int maximum) {
  if (total_ == 0 || maximum <= 0) return;
  const double within = std::clamp(static_cast<double>(position) / maximum, 0.0, 1.0);
  // Example: file 2 of 4 at position 50 of 100 gives (2 - 1 + 0.5) / 4 = 0.375, which draws 15 of
  // the 40 cells and "37%".
  advance((current_ - 1 + within) / total_);
}

void TerminalHost::fileCounter(int current, int total) {
  current_ = current;
  total_ = total;
  if (total > 0) advance(static_cast<double>(current - 1) / total);
}

std::optional<std::string> TerminalHost::askSaveFileName() {
  if (saveAnswers_.empty()) return std::nullopt;
  std::string answer = std::move(saveAnswers_.front());
  saveAnswers_.pop_front();
  if (answer.empty()) return std::nullopt;
  return answer;
}

void TerminalHost::finish() {
  clearBar();
  std::fflush(err_);
}

void TerminalHost::print(std::string_view line) {
  clearBar();
  std::fwrite(line.data(), 1, line.size(), err_);
  std::fputc('\n', err_);
  // The bar comes back under the line at once, so that it never flickers away.
  if (shownCells_ >= 0) {
    // Forgetting the drawn cell count makes the unchanged-bar test in advance fail, so the bar is
    // drawn again even at the same share.
    shownCells_ = -1;
    advance(shown_);
  }
}

void TerminalHost::clearBar() {
  if (!barShown_) return;
  std::fputs("\r\033[K", err_);
  barShown_ = false;
}

void TerminalHost::advance(double share) {
  shown_ = std::max(shown_, std::min(share, 1.0));
  if (!drawsBar_) return;
  const int cells = static_cast<int>(shown_ * kBarCells);
  // The bar is rewritten only when a cell or the file number changes, not on each progress call.
  if (cells == shownCells_ && current_ == shownFile_) return;
  shownCells_ = cells;
  shownFile_ = current_;
  std::string bar = "\r[";
  bar.append(static_cast<size_t>(cells), '#');
  bar.append(static_cast<size_t>(kBarCells - cells), ' ');
  bar += "] " + std::to_string(static_cast<int>(shown_ * 100)) + "%";
  if (total_ > 0) bar += "  file " + std::to_string(current_) + " / " + std::to_string(total_);
  std::fputs(bar.c_str(), err_);
  std::fflush(err_);
  barShown_ = true;
}

}  // namespace orbenal::cli
