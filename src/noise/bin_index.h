#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orbenal::noise {

// Finds, for an m/z, the first-opened bin whose m/z lies within the tolerance (the
// absolute difference, rounded to single precision, at most the tolerance), without
// looking at every bin: bins sit in buckets one tolerance wide, so only the buckets
// beside the m/z's own can hold a match.
class BinIndex {
 public:
  explicit BinIndex(float tolerance);

  // The index of the first-opened bin within the tolerance of mz, or -1.
  int64_t find(float mz, const std::vector<float>& bins) const;

  // Records that bin `index` (opened last) has the m/z mz.
  void add(float mz, uint32_t index);

 private:
  double bucketOf(float mz) const;

  float tolerance_;
  std::unordered_map<double, std::vector<uint32_t>> buckets_;
};

}  // namespace orbenal::noise
