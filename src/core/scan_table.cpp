#include "core/scan_table.h"

#include <unordered_map>

#include "core/numbers.h"
#include "core/text.h"

namespace orbenal {

void PeakSlots::reserve(size_t count) {
  mz.reserve(count);
  intensity.reserve(count);
  KeepPeak.reserve(count);
  HIPeak.reserve(count);
  core::preferHugePages(mz.data(), count * sizeof(float));
  core::preferHugePages(intensity.data(), count * sizeof(float));
  core::preferHugePages(KeepPeak.data(), count);
  core::preferHugePages(HIPeak.data(), count);
}

void PeakSlots::clear() {
  // Release the memory too: only one file is held at a time.
  mz = {};
  intensity = {};
  KeepPeak = {};
  HIPeak = {};
}

void PeakSlots::truncate() {
  mz.clear();
  intensity.clear();
  KeepPeak.clear();
  HIPeak.clear();
}

void PeakSlots::append(const PeakSlots& other) {
  mz.insert(mz.end(), other.mz.begin(), other.mz.end());
  intensity.insert(intensity.end(), other.intensity.begin(), other.intensity.end());
  KeepPeak.insert(KeepPeak.end(), other.KeepPeak.begin(), other.KeepPeak.end());
  HIPeak.insert(HIPeak.end(), other.HIPeak.begin(), other.HIPeak.end());
}

void FillEmptySlots(FilterState& state, GTScan& scan, uint32_t k) {
  if (scan.slotCount == 0) scan.firstSlot = state.Slots.size();
  for (; scan.slotCount < k; ++scan.slotCount) state.Slots.append(0, 0, false);
}

void PrepareScanTable(FilterState& state, size_t n) {
  state.ScanTable.clear();
  state.ScanTable.shrink_to_fit();
  state.ScanTable.resize(n);
}

void RenumberExportScans(FilterState& state) {
  int32_t counter = 0;
  for (GTScan& scan : state.ScanTable) {
    if (scan.ExportScan) scan.ExportScanCounter = ++counter;
  }
}

void LinkParentScans(FilterState& state, Host& host) {
  host.log("Status: Checking scan number continuity");
  bool anyParent = false;
  for (const GTScan& scan : state.ScanTable) {
    anyParent = anyParent || (scan.MSlevel > 1 && scan.MS1parent > 0);
  }
  if (!anyParent) return;
  // Scan number -> export number of the last MS1 scan with that number.
  std::unordered_map<int32_t, int32_t> exportNumberOf;
  for (const GTScan& scan : state.ScanTable) {
    if (scan.MSlevel == 1) exportNumberOf[core::strictInt(scan.finnegan)] = scan.ExportScanCounter;
  }
  for (GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1 || scan.MS1parent <= 0) continue;
    const auto found = exportNumberOf.find(scan.MS1parent);
    scan.MS1ParentAbsolute = found == exportNumberOf.end() ? 0 : found->second;
  }
}

}  // namespace orbenal
