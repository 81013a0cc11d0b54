/*
 * Indexes opened bins by m/z bucket in an open-addressing table. Each slot holds the newest bin of
 * its bucket, and older bins of the same bucket are chained through next_ by bin index. prepare
 * computes an m/z's bucket and its nearer neighbour and prefetches their slots. find walks both
 * chains for the smallest bin index within tolerance, and add pushes a new bin onto its bucket's
 * chain. Both find and add take the Lookup that prepare returned.
 */
#include "noise/bin_index.h"

#include <cmath>
#include <cstring>

#include "core/numbers.h"

namespace orbenal::noise {
namespace {

// Keys of values themselves lie beyond every bucket number.
constexpr int64_t kValueKeys = int64_t{1} << 61;
constexpr double kLargestBucket = 4503599627370496.0;  // 2^52

}  // namespace

BinIndex::BinIndex(float tolerance)
    // A little wider than two tolerances: a match, whose difference may exceed the
    // tolerance by the rounding to single precision, stays within half a bucket.
    : tolerance_(tolerance),
      width_(2.0 * tolerance * (1 + 1e-6)),
      perWidth_(width_ > 0 ? 1 / width_ : 0) {
  slots_.resize(1024);
}

int64_t BinIndex::keyOf(float mz, int64_t* neighbour) const {
  const double position = static_cast<double>(mz) * perWidth_;
  // Zero width (tolerance 0), or a position that is NaN, infinite or beyond 2^52 where doubles
  // lose their fraction, falls back to a key made from the float's bits. Its neighbour is a
  // sentinel that find skips.
  if (width_ == 0 || !(std::fabs(position) < kLargestBucket)) {
    uint32_t bits;
    std::memcpy(&bits, &mz, sizeof bits);
    if (neighbour != nullptr) *neighbour = -1 - kValueKeys;  // none
    return kValueKeys + bits;
  }
  const double bucket = std::floor(position);
  // Example: a tolerance of 0.01 gives a width of about 0.02, so m/z 100.005 sits near position
  // 5000.25. That is bucket 5000 with a fraction below 0.5, so the neighbour is 4999. Matches lie
  // in 99.995..100.015, which is positions 4999.75..5000.75, covering only those two buckets.
  if (neighbour != nullptr) {
    *neighbour = static_cast<int64_t>(position - bucket < 0.5 ? bucket - 1 : bucket + 1);
  }
  return static_cast<int64_t>(bucket);
}

size_t BinIndex::homeSlot(int64_t key) const {
  // Multiplicative hashing by a 64-bit odd constant, then shifting and masking to a slot. The mask
  // needs the slot count to stay a power of two: it starts at 1024 and grow doubles it.
  const auto hash = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ULL;
  return static_cast<size_t>(hash >> 20) & (slots_.size() - 1);
}

size_t BinIndex::slotOf(int64_t key) const {
  const size_t mask = slots_.size() - 1;
  // Linear probing stops at the key's slot or at the first free one. It ends because add keeps at
  // most half the slots used.
  size_t slot = homeSlot(key);
  while (slots_[slot].head != kNone && slots_[slot].key != key) slot = (slot + 1) & mask;
  return slot;
}

void BinIndex::setHead(int64_t key, uint32_t bin, float peak) {
  Slot& slot = slots_[slotOf(key)];
  // used_ counts occupied slots, not bins.
  if (slot.head == kNone) ++used_;
  slot = {key, bin, peak};
}

void BinIndex::grow() {
  // Only the heads are moved. next_ is indexed by bin, so the chains and their kMore flags stay
  // valid.
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  used_ = 0;
  for (const Slot& slot : old) {
    if (slot.head != kNone) setHead(slot.key, slot.head, slot.headPeak);
  }
}

BinIndex::Lookup BinIndex::prepare(float mz) const {
  Lookup lookup{mz, 0, 0};
  // The test also fails for a NaN tolerance.
  if (!(tolerance_ >= 0)) return lookup;  // a negative tolerance matches nothing
  lookup.bucket = keyOf(mz, &lookup.neighbour);
  __builtin_prefetch(&slots_[homeSlot(lookup.bucket)]);
  __builtin_prefetch(&slots_[homeSlot(lookup.neighbour)]);
  return lookup;
}

int64_t BinIndex::find(const Lookup& lookup, const std::vector<float>& bins) const {
  if (!(tolerance_ >= 0)) return -1;
  const float mz = lookup.mz;
  const auto within = [this, mz](float peak) {
    return core::toSingle(std::fabs(static_cast<double>(peak) - mz)) <= tolerance_;
  };
  int64_t first = -1;
  for (const int64_t bucket : {lookup.bucket, lookup.neighbour}) {
    if (bucket == -1 - kValueKeys) continue;
    const Slot& slot = slots_[slotOf(bucket)];
    if (slot.head == kNone) continue;
    const uint32_t head = slot.head & ~kMore;
    // The head's m/z comes from the slot itself, while chained bins are read from bins, so bins
    // must hold the m/z of every index added. Both buckets are checked and the smaller index wins,
    // which gives the first-opened match.
    if (within(slot.headPeak) && (first < 0 || head < first)) first = head;
    if (!(slot.head & kMore)) continue;
    for (uint32_t bin = next_[head]; bin != kNone; bin = next_[bin]) {
      if (within(bins[bin]) && (first < 0 || bin < first)) first = bin;
    }
  }
  return first;
}

void BinIndex::add(const Lookup& lookup, uint32_t index) {
  // next_ grows to cover every index even when the tolerance indexes nothing.
  if (next_.size() <= index) next_.resize(index + 1, kNone);
  if (!(tolerance_ >= 0)) return;
  const uint32_t previous = slots_[slotOf(lookup.bucket)].head;
  // The new bin links to the previous head with kMore stripped. It then becomes the head, flagged
  // kMore when its bucket now has a chain.
  next_[index] = previous == kNone ? kNone : previous & ~kMore;
  setHead(lookup.bucket, previous == kNone ? index : index | kMore, lookup.mz);
  if (2 * used_ > slots_.size()) grow();
}

}  // namespace orbenal::noise
