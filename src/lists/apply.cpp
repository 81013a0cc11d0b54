#include "lists/apply.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/error.h"
#include "core/numbers.h"

namespace orbenal::lists {
namespace {

// The entry a grid row stands for, or nothing for a row without a "#" number.
Tpeaklist* entryOfRow(PeakListState& list, const GridRow& row) {
  if (row.number.empty()) return nullptr;
  const int32_t index = core::strictInt(row.number);
  if (index < 0 || static_cast<size_t>(index) >= list.PeakList.size()) throw indexError(index);
  return &list.PeakList[static_cast<size_t>(index)];
}

// A scan-level threshold, or nothing when its group is set to no filtering.
std::optional<int64_t> threshold(bool off, bool any, bool all, const std::string& cutoff,
                                 int64_t tickedCount) {
  if (off) return std::nullopt;
  if (any) return core::lenientInt(cutoff);
  if (all) return tickedCount;
  return 0;
}

bool matches(float mz, float peak) {
  return core::toSingle(std::fabs(static_cast<double>(mz) - static_cast<double>(peak))) <= 0.1f;
}

// The ticked entries sorted by m/z, so that the entries near a peak are found by a
// binary search; each keeps its place in the list, which decides between them.
struct TickedEntry {
  float peak;
  size_t index;
  bool keep;
  bool remove;
};

}  // namespace

void ActivateInclusionExclusion(PeakListState& list) {
  for (size_t r = 0; r < list.Grid.size(); ++r) {
    Tpeaklist* entry = entryOfRow(list, list.Grid[r]);
    const int gridRow = static_cast<int>(r) + 1;
    if (entry != nullptr) {
      entry->Selected = gridRow >= list.selectionTop && gridRow <= list.selectionBottom;
    }
  }
}

void refreshSelectedFromTicks(PeakListState& list) {
  for (Tpeaklist& entry : list.PeakList) entry.Selected = false;
  for (const GridRow& row : list.Grid) {
    if (!row.selected) continue;
    if (Tpeaklist* entry = entryOfRow(list, row)) entry->Selected = true;
  }
}

void InExcludePeaks(FilterState& state, const FilterSettings& settings, PeakListState& list,
                    Host& host) {
  host.log("Checking In/EXclusion lists:");
  refreshSelectedFromTicks(list);
  std::vector<TickedEntry> ticked;
  int64_t tickedRejectors = 0;
  int64_t tickedIncluders = 0;
  for (size_t i = 0; i < list.PeakList.size(); ++i) {
    const Tpeaklist& entry = list.PeakList[i];
    if (!entry.Selected) continue;
    ticked.push_back({entry.Peak, i, entry.KeepPeak, entry.RemovePeak});
    tickedRejectors += entry.RemovePeak;
    tickedIncluders += entry.KeepPeak;
  }
  std::sort(ticked.begin(), ticked.end(),
            [](const TickedEntry& a, const TickedEntry& b) { return a.peak < b.peak; });
  const auto rejection =
      threshold(settings.RbNoScanLevelExclusion, settings.RbSExclusionAny, settings.RbSExclusionAll,
                settings.EScanExclusionCutoff, tickedRejectors);
  const auto inclusion =
      threshold(settings.RbNoScanLevelInclusion, settings.RbSinclusionAny, settings.RbSinclusionAll,
                settings.EScanInclusionCutoff, tickedIncluders);
  host.progress(0, static_cast<int>(state.ScanTable.size()) - 1);

  PeakSlots& slots = state.Slots;
  for (GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1) continue;
    scan.ScanIncluded = false;
    scan.ScanRejected = false;
    int64_t rejectionHits = 0;
    int64_t inclusionHits = 0;
    for (size_t s = scan.firstSlot; s < scan.firstSlot + scan.slotCount; ++s) {
      const float mz = slots.mz[s];
      // Wider than the tolerance; matches() decides.
      auto it = std::lower_bound(ticked.begin(), ticked.end(), static_cast<double>(mz) - 0.2,
                                 [](const TickedEntry& e, double v) { return e.peak < v; });
      const TickedEntry* decider = nullptr;
      for (; it != ticked.end() && it->peak <= static_cast<double>(mz) + 0.2; ++it) {
        if (!matches(mz, it->peak)) continue;
        rejectionHits += it->remove;
        inclusionHits += it->keep;
        if ((it->keep || it->remove) && (decider == nullptr || it->index > decider->index)) {
          decider = &*it;
        }
      }
      if (decider != nullptr) {
        slots.KeepPeak[s] = decider->keep;
        slots.HIPeak[s] = decider->keep;
      }
    }
    if (rejection && rejectionHits >= *rejection) {
      scan.ScanRejected = true;
      scan.ScanIncluded = false;
    }
    if (inclusion) {
      if (inclusionHits < *inclusion) {
        scan.ScanRejected = true;
        scan.ScanIncluded = false;
      } else {
        scan.ScanIncluded = true;
      }
    }
  }
  host.log("Done: In/Exclusion lists ions:");
}

}  // namespace orbenal::lists
