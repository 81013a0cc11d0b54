#include "filter/peak_selection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "core/numbers.h"

namespace orbenal::filter {
namespace {

bool chargeExcluded(const GTScan& scan, const FilterSettings& settings) {
  switch (scan.numcharge) {
    case 1:
      return !settings.CbZ1;
    case 2:
      return !settings.CbZ2;
    case 3:
      return !settings.CbZ3;
    case 4:
      return !settings.CbZ4;
    default:
      return scan.numcharge > 4 && !settings.CbZ5;
  }
}

// A key that orders as the single does: the sign bit flipped for positive values, all
// bits for negative ones; -0 counts as 0, as it compares.
uint32_t orderKey(float value) {
  const float zeroed = value + 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &zeroed, sizeof bits);
  return bits ^ ((bits >> 31) != 0 ? 0xffffffffu : 0x80000000u);
}

}  // namespace

void SetAllHI(FilterState& state, const GTScan& scan) {
  std::fill_n(state.Slots.HIPeak.data() + scan.firstSlot, scan.slotCount, 1);
}

void SetAllLo(FilterState& state, const GTScan& scan) {
  std::fill_n(state.Slots.HIPeak.data() + scan.firstSlot, scan.slotCount, 0);
}

void AcceptAllPeaks(FilterState& state, const GTScan& scan) {
  std::fill_n(state.Slots.KeepPeak.data() + scan.firstSlot, scan.slotCount, 1);
}

void MarkMostIntense(FilterState& state, const GTScan& scan, int64_t limit) {
  SetAllLo(state, scan);
  const uint32_t count = scan.slotCount;
  if (count == 0) return;
  const uint32_t marked = static_cast<uint32_t>(std::clamp<int64_t>(limit, 1, count));
  const float* intensity = state.Slots.intensity.data() + scan.firstSlot;
  uint8_t* chosen = state.Slots.HIPeak.data() + scan.firstSlot;
  if (marked == count) {
    std::fill(chosen, chosen + count, 1);
    return;
  }
  // The intensity the last chosen peak has: the marked-th highest. Keys order as the
  // intensities do; a count of keys per sign and exponent finds the exponent it has,
  // and only the peaks of that exponent are partitioned.
  std::vector<uint32_t>& scratch = state.ScratchScan;
  scratch.resize(2 * static_cast<size_t>(count));
  uint32_t* const keys = scratch.data();
  std::array<uint32_t, 512> perExponent{};
  for (uint32_t k = 0; k < count; ++k) {
    keys[k] = orderKey(intensity[k]);
    ++perExponent[keys[k] >> 23];
  }
  uint32_t higher = 0;  // peaks of higher exponents, all chosen
  auto exponent = static_cast<uint32_t>(perExponent.size() - 1);
  for (; higher + perExponent[exponent] < marked; --exponent) higher += perExponent[exponent];
  // Branch-free loops here and below: which way a peak goes is a coin toss.
  uint32_t* const sameExponent = keys + count;
  uint32_t* sameEnd = sameExponent;
  for (uint32_t k = 0; k < count; ++k) {
    *sameEnd = keys[k];
    sameEnd += keys[k] >> 23 == exponent;
  }
  uint32_t* const last = sameExponent + (marked - higher - 1);
  std::nth_element(sameExponent, last, sameEnd, std::greater<>());
  const uint32_t lowest = *last;
  // All above it, and of those equal to it the first: highest first, lower slot first
  // among equals.
  uint32_t equalsLeft = marked;
  for (uint32_t k = 0; k < count; ++k) equalsLeft -= keys[k] > lowest;
  for (uint32_t k = 0; k < count; ++k) {
    const bool equal = (keys[k] == lowest) & (equalsLeft > 0);
    equalsLeft -= equal;
    chosen[k] = (keys[k] > lowest) | equal;
  }
}

void DoSortMSMS(FilterState& state, const FilterSettings& settings, Host& host) {
  host.log("Sorting peaks on ms/ms level");
  const int32_t maxPeaks = core::lenientInt(settings.EMaxPeaks);
  const int maximum = static_cast<int>(state.ScanTable.size()) - 1;
  host.progress(0, maximum);
  for (size_t n = 0; n < state.ScanTable.size(); ++n) {
    const GTScan& scan = state.ScanTable[n];
    if (scan.MSlevel <= 1) continue;
    const double limit =
        settings.RbDynamic ? core::nearestInt(static_cast<double>(scan.precursormass) / 100.0 * 5.0)
                           : static_cast<double>(maxPeaks);
    const bool trimmed = !chargeExcluded(scan, settings) && scan.slotCount > limit;
    if (!trimmed) {
      SetAllHI(state, scan);
    } else {
      if (scan.slotCount >= 2000) {
        host.log("Scan " + std::to_string(n) + ", MS-level " + std::to_string(scan.MSlevel) +
                 " contains " + std::to_string(scan.slotCount) + " peaks!");
      }
      MarkMostIntense(state, scan, static_cast<int64_t>(std::max(limit, -1.0)));
    }
    host.progress(static_cast<int>(n), maximum);
    if (n % 100 == 0) host.stopIfRequested();
  }
  host.progress(0, maximum);
}

void KeepAllMSMSPeaks(FilterState& state) {
  for (const GTScan& scan : state.ScanTable) {
    if (scan.MSlevel > 1) SetAllHI(state, scan);
  }
}

}  // namespace orbenal::filter
