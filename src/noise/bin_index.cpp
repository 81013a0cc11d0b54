#include "noise/bin_index.h"

#include <cmath>

#include "core/numbers.h"

namespace orbenal::noise {

BinIndex::BinIndex(float tolerance) : tolerance_(tolerance) {}

double BinIndex::bucketOf(float mz) const {
  // A tolerance of 0 matches equal values only: each value is its own bucket.
  if (tolerance_ == 0) return mz;
  // Buckets a little wider than the tolerance, so that a match, whose difference may
  // exceed the tolerance by the rounding to single precision, is never two away.
  return std::floor(static_cast<double>(mz) / (tolerance_ * (1 + 1e-6)));
}

int64_t BinIndex::find(float mz, const std::vector<float>& bins) const {
  if (!(tolerance_ >= 0)) return -1;  // a negative tolerance matches nothing
  const double bucket = bucketOf(mz);
  int64_t first = -1;
  // Beyond 2^53 neighbouring buckets coincide; the tolerance is then below the
  // spacing of singles there, so only the value's own bucket can match.
  const double neighbours[] = {bucket - 1, bucket, bucket + 1};
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0 && neighbours[i] == neighbours[i - 1]) continue;
    const auto found = buckets_.find(neighbours[i]);
    if (found == buckets_.end()) continue;
    for (uint32_t index : found->second) {
      const double difference = std::fabs(static_cast<double>(bins[index]) - mz);
      if (core::toSingle(difference) <= tolerance_ && (first < 0 || index < first)) first = index;
    }
  }
  return first;
}

void BinIndex::add(float mz, uint32_t index) {
  if (!(tolerance_ >= 0)) return;
  buckets_[bucketOf(mz)].push_back(index);
}

}  // namespace orbenal::noise
