// The range minimum against a look at every position, for rows of every small size.
#include "core/range_minimum.h"

#include <gtest/gtest.h>

#include <random>

namespace orbenal::core {
namespace {

// The expected answer for the half-open range [begin, end) is a running minimum over the plain
// vector, so each pair is checked against a direct look at every position in it.
TEST(RangeMinimum, GivesTheLowestValueOfEveryRange) {
  std::mt19937 random(3);
  for (size_t size = 0; size < 40; ++size) {
    std::vector<uint32_t> values(size);
    // About a third of the positions hold kNone and the rest a value below 50, so empty positions
    // and repeated values both occur.
    for (uint32_t& value : values) value = random() % 3 == 0 ? RangeMinimum::kNone : random() % 50;
    RangeMinimum built(values);
    // The second instance starts from a size alone and gets its values through set, so both ways
    // of filling must agree.
    RangeMinimum set(size);
    for (size_t i = 0; i < size; ++i) {
      if (values[i] != RangeMinimum::kNone) set.set(i, values[i]);
    }
    for (int change = 0; change < 3; ++change) {
      for (size_t begin = 0; begin <= size; ++begin) {
        uint32_t lowest = RangeMinimum::kNone;
        for (size_t end = begin; end <= size; ++end) {
          ASSERT_EQ(built.lowest(begin, end), lowest) << size << " " << begin << " " << end;
          ASSERT_EQ(set.lowest(begin, end), lowest) << size << " " << begin << " " << end;
          // The running minimum takes values[end] only after the check, which keeps end itself out
          // of the range; with end == begin it is still kNone.
          if (end < size) lowest = std::min(lowest, values[end]);
        }
      }
      // A row of size 0 has no position to change.
      if (size == 0) break;
      const size_t position = random() % size;  // values change, up or down
      values[position] = random() % 50;
      built.set(position, values[position]);
      set.set(position, values[position]);
    }
  }
}

}  // namespace
}  // namespace orbenal::core
