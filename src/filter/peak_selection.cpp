#include "filter/peak_selection.h"

#include <algorithm>
#include <numeric>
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

}  // namespace

void SetAllHI(FilterState& state, const GTScan& scan) {
  auto first = state.Slots.HIPeak.begin() + static_cast<ptrdiff_t>(scan.firstSlot);
  std::fill(first, first + scan.slotCount, 1);
}

void SetAllLo(FilterState& state, const GTScan& scan) {
  auto first = state.Slots.HIPeak.begin() + static_cast<ptrdiff_t>(scan.firstSlot);
  std::fill(first, first + scan.slotCount, 0);
}

void AcceptAllPeaks(FilterState& state, const GTScan& scan) {
  auto first = state.Slots.KeepPeak.begin() + static_cast<ptrdiff_t>(scan.firstSlot);
  std::fill(first, first + scan.slotCount, 1);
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
  std::vector<uint32_t>& order = state.ScratchScan;
  order.resize(count);
  std::iota(order.begin(), order.end(), 0u);
  // Highest intensity first, lower slot first among equals: a strict total order, so
  // the chosen set is exactly the head of a stable sort.
  const auto before = [intensity](uint32_t a, uint32_t b) {
    return intensity[a] > intensity[b] || (intensity[a] == intensity[b] && a < b);
  };
  std::nth_element(order.begin(), order.begin() + (marked - 1), order.end(), before);
  for (uint32_t i = 0; i < marked; ++i) chosen[order[i]] = 1;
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
    if (n % 100 == 0) host.processPendingMessages();
  }
  host.progress(0, maximum);
}

void KeepAllMSMSPeaks(FilterState& state) {
  for (const GTScan& scan : state.ScanTable) {
    if (scan.MSlevel > 1) SetAllHI(state, scan);
  }
}

}  // namespace orbenal::filter
