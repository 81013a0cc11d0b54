#pragma once

#include <cstddef>
#include <string>

#include "core/numbers.h"

namespace orbenal::core {

// Peak lines written straight into a local block and appended to the output a few
// kilobytes at a time: one bounds check and no copy call per line.
class LineBlock {
 public:
  // The most a line may take: two numbers and a few separators.
  static constexpr size_t kLineRoom = 2 * kPatternBufferSize + 8;

  explicit LineBlock(std::string& out) : out_(out) {}
  LineBlock(const LineBlock&) = delete;
  LineBlock& operator=(const LineBlock&) = delete;

  // Where the next line goes; at most kLineRoom chars, then end() with its end.
  char* next() {
    if (end_ + kLineRoom > block_ + sizeof block_) flush();
    return end_;
  }
  void end(char* lineEnd) { end_ = lineEnd; }
  // Appends what the block holds; call once the lines are written.
  void flush() {
    out_.append(block_, static_cast<size_t>(end_ - block_));
    end_ = block_;
  }

 private:
  std::string& out_;
  char block_[64 * kLineRoom];
  char* end_ = block_;
};

}  // namespace orbenal::core
