#include "lists/apply.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/error.h"
#include "core/numbers.h"
#include "core/range_minimum.h"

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

// The ticked entries sorted by m/z. Those that match a peak lie side by side there (a
// difference grows as an entry moves away from the peak), between two binary searches;
// running counts give how many of them reject and include, and a range minimum which
// comes last in the list, the one that decides.
class TickedEntries {
 public:
  explicit TickedEntries(const std::vector<Tpeaklist>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].Selected) entries_.push_back({list[i].Peak, i});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.peak < b.peak; });
    rejectorsBefore_.push_back(0);
    includersBefore_.push_back(0);
    // Each decider by its place from the list's end, so that the lowest is the last.
    std::vector<uint32_t> fromEnd;
    for (const Entry& entry : entries_) {
      const Tpeaklist& item = list[entry.index];
      rejectorsBefore_.push_back(rejectorsBefore_.back() + item.RemovePeak);
      includersBefore_.push_back(includersBefore_.back() + item.KeepPeak);
      const bool decides = item.KeepPeak || item.RemovePeak;
      fromEnd.push_back(decides ? static_cast<uint32_t>(list.size() - 1 - entry.index)
                                : core::RangeMinimum::kNone);
    }
    lastDecider_ = core::RangeMinimum(fromEnd);
    listSize_ = list.size();
  }

  int64_t rejectors() const { return rejectorsBefore_.back(); }
  int64_t includers() const { return includersBefore_.back(); }

  struct Hits {
    int64_t rejections = 0;
    int64_t inclusions = 0;
    std::optional<size_t> decider;  // the list index of the last deciding entry
  };

  Hits near(float mz) const {
    const auto first = std::partition_point(entries_.begin(), entries_.end(), [mz](const Entry& e) {
      return e.peak < mz && !matches(mz, e.peak);
    });
    const auto last = std::partition_point(first, entries_.end(), [mz](const Entry& e) {
      return e.peak <= mz || matches(mz, e.peak);
    });
    Hits hits;
    if (first == last) return hits;
    const auto begin = static_cast<size_t>(first - entries_.begin());
    const auto end = static_cast<size_t>(last - entries_.begin());
    hits.rejections = rejectorsBefore_[end] - rejectorsBefore_[begin];
    hits.inclusions = includersBefore_[end] - includersBefore_[begin];
    const uint32_t fromEnd = lastDecider_.lowest(begin, end);
    if (fromEnd != core::RangeMinimum::kNone) hits.decider = listSize_ - 1 - fromEnd;
    return hits;
  }

 private:
  struct Entry {
    float peak;
    size_t index;
  };
  std::vector<Entry> entries_;
  std::vector<int64_t> rejectorsBefore_;  // [k]: among the first k sorted entries
  std::vector<int64_t> includersBefore_;
  core::RangeMinimum lastDecider_{0};
  size_t listSize_ = 0;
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
  const TickedEntries ticked(list.PeakList);
  const auto rejection =
      threshold(settings.RbNoScanLevelExclusion, settings.RbSExclusionAny, settings.RbSExclusionAll,
                settings.EScanExclusionCutoff, ticked.rejectors());
  const auto inclusion =
      threshold(settings.RbNoScanLevelInclusion, settings.RbSinclusionAny, settings.RbSinclusionAll,
                settings.EScanInclusionCutoff, ticked.includers());
  host.progress(0, static_cast<int>(state.ScanTable.size()) - 1);

  PeakSlots& slots = state.Slots;
  for (GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1) continue;
    scan.ScanIncluded = false;
    scan.ScanRejected = false;
    int64_t rejectionHits = 0;
    int64_t inclusionHits = 0;
    for (size_t s = scan.firstSlot; s < scan.firstSlot + scan.slotCount; ++s) {
      const TickedEntries::Hits hits = ticked.near(slots.mz[s]);
      rejectionHits += hits.rejections;
      inclusionHits += hits.inclusions;
      if (hits.decider) {
        const bool keep = list.PeakList[*hits.decider].KeepPeak;
        slots.KeepPeak[s] = keep;
        slots.HIPeak[s] = keep;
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
