#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbenal::noise {

// Finds, for an m/z, the first-opened bin whose m/z lies within the tolerance (the
// absolute difference, rounded to single precision, at most the tolerance), without
// looking at every bin: bins sit in buckets two tolerances wide, so a match can only
// be in the m/z's own bucket or the neighbour on its nearer side.
class BinIndex {
 public:
  explicit BinIndex(float tolerance);

  // The buckets of an m/z, worked out once for find and add.
  struct Lookup {
    float mz;
    int64_t bucket;
    int64_t neighbour;
  };

  // Works out the buckets of mz and starts loading them, so that the memory's latency
  // overlaps other work until find.
  Lookup prepare(float mz) const;

  // The index of the first-opened bin within the tolerance of the m/z, or -1.
  int64_t find(const Lookup& lookup, const std::vector<float>& bins) const;

  // Records that the next bin, opened at the m/z, has index `index`.
  void add(const Lookup& lookup, uint32_t index);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // A bucket number, or, where the tolerance is below the spacing of singles, a key
  // of the value itself (only equal values can match there).
  int64_t keyOf(float mz, int64_t* neighbour) const;
  void setHead(int64_t key, uint32_t bin, float peak);
  size_t homeSlot(int64_t key) const;
  size_t slotOf(int64_t key) const;
  void grow();

  // One bucket: its key and the last bin opened in it, whose m/z is kept here so that
  // the usual bucket of one bin needs no other memory; kMore marks a longer chain.
  static constexpr uint32_t kMore = uint32_t{1} << 31;
  struct Slot {
    int64_t key = 0;
    uint32_t head = kNone;  // kNone: a free slot
    float headPeak = 0;
  };

  float tolerance_;
  double width_;
  double perWidth_;             // 1 / width_: one multiplication a peak instead of a division
  std::vector<Slot> slots_;     // open addressing, linear probing
  std::vector<uint32_t> next_;  // per bin: the bin opened before it in its bucket
  size_t used_ = 0;
};

}  // namespace orbenal::noise
