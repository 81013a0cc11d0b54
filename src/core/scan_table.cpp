/*
 * Manages the per-scan tables of a filter run. PeakSlots holds four parallel columns that share
 * one count and one room. reserve moves all four together, append copies another set slot by slot,
 * and clear or truncate empty it with or without freeing memory. The free functions reset state
 * between files, size the scan table, pad a scan's slots, number exported scans and resolve MS/MS
 * parent numbers into export numbers.
 */
#include "core/scan_table.h"

#include <unordered_map>

#include "core/numbers.h"
#include "core/text.h"

namespace orbenal {

template <class T>
void SlotColumn<T>::moveTo(size_t count, size_t room) {
  // The new memory is left uninitialized; only the first count values are copied in, and the rest
  // is written later by append or grow.
  auto values = std::make_unique_for_overwrite<T[]>(room);
  core::preferHugePages(values.get(), room * sizeof(T));  // untouched room costs no memory
  std::copy_n(values_.get(), count, values.get());
  values_ = std::move(values);
}

void PeakSlots::reserve(size_t count) {
  if (count <= room_) return;
  // All four columns move to the same room, so one room_ check covers them all.
  mz.moveTo(count_, count);
  intensity.moveTo(count_, count);
  KeepPeak.moveTo(count_, count);
  HIPeak.moveTo(count_, count);
  room_ = count;
}

void PeakSlots::clear() {
  mz.values_.reset();
  intensity.values_.reset();
  KeepPeak.values_.reset();
  HIPeak.values_.reset();
  count_ = 0;
  room_ = 0;
}

void PeakSlots::truncate() { count_ = 0; }

void PeakSlots::append(const PeakSlots& other) {
  reserveMore(other.count_);
  // Copies go through data() rather than operator[], because the target slots lie beyond count_
  // until it is raised at the end.
  std::copy_n(other.mz.data(), other.count_, mz.data() + count_);
  std::copy_n(other.intensity.data(), other.count_, intensity.data() + count_);
  std::copy_n(other.KeepPeak.data(), other.count_, KeepPeak.data() + count_);
  std::copy_n(other.HIPeak.data(), other.count_, HIPeak.data() + count_);
  count_ += other.count_;
}

void FillEmptySlots(FilterState& state, GTScan& scan, uint32_t k) {
  // A scan without slots starts at the current end of the arrays, so its slots stay contiguous
  // only while no other scan appends in between.
  if (scan.slotCount == 0) scan.firstSlot = state.Slots.size();
  // Pads with empty slots until slotCount equals k. Example: a fresh scan with k = 2 gets
  // firstSlot = size() and two empty slots, so the next peak lands in slot 2.
  for (; scan.slotCount < k; ++scan.slotCount) state.Slots.append(0, 0, false);
}

void FlushBetweenFiles(FilterState& state, Host& host) {
  host.log("Now: Flushing between files");
  state.LoadedFile = TMGXFile{};
  state.ScanTable.clear();
  // shrink_to_fit hands the table's memory back between files instead of keeping the last file's
  // size.
  state.ScanTable.shrink_to_fit();
  state.Slots.clear();
  state.ScratchScan = {};
  state.ScanCounter = 0;
  state.MSScanCounter = 0;
  state.MSMSScanCounter = 0;
}

void PrepareScanTable(FilterState& state, size_t n) {
  state.ScanTable.clear();
  state.ScanTable.shrink_to_fit();
  state.ScanTable.resize(n);
}

void RenumberExportScans(FilterState& state) {
  int32_t counter = 0;
  for (GTScan& scan : state.ScanTable) {
    // Only exported scans are counted. Example: flags yes, no, yes give 1, 0 (left as it was), 2.
    if (scan.ExportScan) scan.ExportScanCounter = ++counter;
  }
}

void LinkParentScans(FilterState& state, Host& host) {
  host.log("Status: Checking scan number continuity");
  bool anyParent = false;
  for (const GTScan& scan : state.ScanTable) {
    anyParent = anyParent || (scan.MSlevel > 1 && scan.MS1parent > 0);
  }
  // Without any MS/MS parent number, the MS1 scan numbers are never converted, so a non-integer
  // one throws nothing.
  if (!anyParent) return;
  // Scan number -> export number of the last MS1 scan with that number.
  std::unordered_map<int32_t, int32_t> exportNumberOf;
  for (const GTScan& scan : state.ScanTable) {
    // A later MS1 scan with the same number overwrites the earlier one, so the last one wins.
    if (scan.MSlevel == 1) exportNumberOf[core::strictInt(scan.finnegan)] = scan.ExportScanCounter;
  }
  for (GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1 || scan.MS1parent <= 0) continue;
    const auto found = exportNumberOf.find(scan.MS1parent);
    // A parent number that matches no MS1 scan gives 0.
    scan.MS1ParentAbsolute = found == exportNumberOf.end() ? 0 : found->second;
  }
}

}  // namespace orbenal
