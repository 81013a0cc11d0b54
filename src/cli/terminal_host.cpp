#include "cli/terminal_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error.h"

namespace orbenal::cli {

TerminalHost::TerminalHost(bool showProgress, const std::string& logPath)
    : showProgress_(showProgress) {
  if (logPath.empty()) return;
  logFile_ = std::make_unique<std::ofstream>(logPath, std::ios::binary | std::ios::trunc);
  if (!*logFile_) throw Error("Cannot create file", SourcePlace{logPath, 0});
}

void TerminalHost::log(std::string_view line) {
  clearBar();
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  if (logFile_) *logFile_ << line << '\n';
}

void TerminalHost::progress(int position, int maximum) {
  position_ = position;
  maximum_ = maximum;
  if (!showProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  drawBar();
}

void TerminalHost::fileCounter(int current, int total) {
  counter_ = std::to_string(current) + " / " + std::to_string(total);
}

void TerminalHost::messageBox(std::string_view text) { log("[message] " + std::string(text)); }

std::optional<std::string> TerminalHost::askSaveFileName() {
  if (saveAnswers_.empty()) return std::nullopt;
  std::string answer = std::move(saveAnswers_.front());
  saveAnswers_.pop_front();
  if (answer.empty()) return std::nullopt;
  return answer;
}

void TerminalHost::clearBar() {
  if (!barShown_) return;
  std::fputs("\r\033[K", stderr);
  barShown_ = false;
}

void TerminalHost::drawBar() {
  constexpr int kWidth = 40;
  const double share = maximum_ > 0 ? static_cast<double>(position_) / maximum_ : 0.0;
  const auto filled = static_cast<int>(std::lround(share * kWidth));
  std::string bar = "\rFile: " + counter_ + " [";
  bar.append(static_cast<size_t>(std::max(0, std::min(filled, kWidth))), '#');
  bar.append(static_cast<size_t>(kWidth - std::max(0, std::min(filled, kWidth))), ' ');
  bar += "]";
  std::fputs(bar.c_str(), stderr);
  std::fflush(stderr);
  barShown_ = true;
}

}  // namespace orbenal::cli
