/*
 * The MS-level steps walk ScanTable, skip scans whose MSlevel is not 1, and set HIPeak or KeepPeak
 * on each scan's slots in state.Slots through the peak_selection helpers; SelectOnlyPArents
 * changes only ExportScan.
 */
#include "filter/ms_selection.h"

#include <string>
#include <unordered_map>

#include "core/numbers.h"
#include "filter/peak_selection.h"

namespace orbenal::filter {

void AcceptAllMSpeaks(FilterState& state) {
  for (const GTScan& scan : state.ScanTable) {
    if (scan.MSlevel != 1) continue;
    AcceptAllPeaks(state, scan);
    SetAllHI(state, scan);
  }
}

void DoSortMS(FilterState& state, const FilterSettings& settings, Host& host) {
  host.log("Sorting peaks on MS level");
  const int32_t keep = core::lenientInt(settings.EMaxMSPEaks);
  host.log("Keeping " + std::to_string(keep) + " peeks per ms scan");
  const int maximum = static_cast<int>(state.ScanTable.size()) - 1;
  host.progress(0, maximum);
  for (size_t n = 0; n < state.ScanTable.size(); ++n) {
    const GTScan& scan = state.ScanTable[n];
    if (scan.MSlevel != 1) continue;
    // A scan with no more slots than keep gets all of them. Otherwise, with keep 500 and 800
    // slots, the 500 most intense are marked. A keep below 1 still marks one, since
    // MarkMostIntense clamps it.
    if (static_cast<int64_t>(scan.slotCount) <= keep) {
      SetAllHI(state, scan);
    } else {
      MarkMostIntense(state, scan, keep);
    }
    host.progress(static_cast<int>(n), maximum);
    // Only MS scans reach this check, so a stop request is seen only when an MS scan falls on a
    // multiple of 100.
    if (n % 100 == 0) host.stopIfRequested();
  }
  host.progress(0, maximum);
}

void CropMSpeaks(FilterState& state, const FilterSettings& settings, Host& host) {
  const int32_t minimum = core::lenientInt(settings.EMsCutoffInt);
  host.log("Status: Removing MS peaks with intensities below " + std::to_string(minimum));
  PeakSlots& slots = state.Slots;
  for (const GTScan& scan : state.ScanTable) {
    if (scan.MSlevel != 1) continue;
    for (size_t s = scan.firstSlot; s < scan.firstSlot + scan.slotCount; ++s) {
      // In double, which holds both exactly: a minimum above 2^24 has no single.
      if (static_cast<double>(slots.intensity[s]) >= minimum) slots.HIPeak[s] = 1;
    }
  }
  host.log("Done: Removed low-intensity ms-peaks");
}

void SelectOnlyPArents(FilterState& state, Host& host) {
  host.log("Singling out MS parent scans");
  std::unordered_map<int32_t, size_t> msScanNumbered;  // export number -> table index
  for (size_t i = 0; i < state.ScanTable.size(); ++i) {
    GTScan& scan = state.ScanTable[i];
    if (scan.MSlevel != 1) continue;
    // Every MS scan is unexported first, and the second pass re-exports those named as a parent.
    // When an export number repeats, emplace keeps the first scan.
    scan.ExportScan = false;
    msScanNumbered.emplace(scan.ExportScanCounter, i);
  }
  for (const GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1 || !scan.ExportScan || scan.MS1ParentAbsolute <= 0) continue;
    const auto parent = msScanNumbered.find(scan.MS1ParentAbsolute);
    if (parent != msScanNumbered.end()) state.ScanTable[parent->second].ExportScan = true;
  }
}

}  // namespace orbenal::filter
