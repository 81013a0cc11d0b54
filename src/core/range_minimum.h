#pragma once

// The lowest value over a range of positions, for steps that must find, among the
// entries near a value, the one that comes first, without visiting each of them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbenal::core {

// A row of values, each position kNone until set, answering "the lowest value in
// positions [begin, end)" in logarithmic time: a tree of minima over the row, twice its
// size, whose node k holds the lowest of nodes 2k and 2k + 1.
class RangeMinimum {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  explicit RangeMinimum(size_t size) : size_(size), tree_(2 * size, kNone) {}

  // The row holding the values, built in one pass.
  explicit RangeMinimum(const std::vector<uint32_t>& values) : RangeMinimum(values.size()) {
    std::copy(values.begin(), values.end(), tree_.begin() + static_cast<ptrdiff_t>(size_));
    for (size_t node = size_; node-- > 1;) {
      tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
    }
  }

  void set(size_t position, uint32_t value) {
    size_t node = size_ + position;
    tree_[node] = value;
    for (node /= 2; node > 0; node /= 2)
      tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
  }

  // The lowest value in [begin, end); kNone when the range is empty or nothing is set.
  uint32_t lowest(size_t begin, size_t end) const {
    uint32_t found = kNone;
    for (begin += size_, end += size_; begin < end; begin /= 2, end /= 2) {
      if (begin & 1) found = std::min(found, tree_[begin++]);
      if (end & 1) found = std::min(found, tree_[--end]);
    }
    return found;
  }

 private:
  size_t size_;
  std::vector<uint32_t> tree_;
};

}  // namespace orbenal::core
