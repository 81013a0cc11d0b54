#pragma once

#include <cstddef>
#include <string>

#include "core/assert.h"

namespace orbenal::core {

// Peak lines written straight into a local block and appended to the output a few
// kilobytes at a time: one bounds check and no copy call per line. Each line asks for
// the most it can take, so that no value, however long its text, writes past the block.
class LineBlock {
 public:
  static constexpr size_t kBlockSize = 8192;

  explicit LineBlock(std::string& out) : out_(out) {}
  LineBlock(const LineBlock&) = delete;
  LineBlock& operator=(const LineBlock&) = delete;

  // Where the next line goes, with room for Room chars; then end() with its end.
  template <size_t Room>
  char* next() {
    static_assert(Room <= kBlockSize, "a line must fit in the block");
    if (end_ + Room > block_ + kBlockSize) flush();
    room_ = end_ + Room;
    return end_;
  }
  void end(char* lineEnd) {
    ORBENAL_ASSERT(lineEnd >= end_ && lineEnd <= room_);
    end_ = lineEnd;
  }
  // Appends what the block holds; call once the lines are written.
  void flush() {
    out_.append(block_, static_cast<size_t>(end_ - block_));
    end_ = block_;
  }

 private:
  std::string& out_;
  char block_[kBlockSize];
  char* end_ = block_;
  char* room_ = block_;  // the end of the room the last line was given
};

}  // namespace orbenal::core
