#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/assert.h"
#include "core/host.h"

namespace orbenal {

// The mass of the hydrogen atom in single precision, which turns m/z into neutral mass.
inline constexpr float HydrogenMass = 1.007825f;

// The reader leaves slots 0 and 1 of every scan with peaks empty; peaks start here.
inline constexpr uint32_t kFirstPeakSlot = 2;

// One scan of the loaded file. Its per-peak arrays live in FilterState::Slots, as the
// range [firstSlot, firstSlot + slotCount): slot k of the scan is Slots[firstSlot + k].
struct GTScan {
  float precursorMZ = 0;
  float precursormass = 0;
  std::string SprecursorIntensity;
  std::string charge;
  std::string polarity = "N";
  int32_t numcharge = 0;
  std::string title;
  std::string finnegan;
  int32_t IRetention = 0;
  float ScanAverageIntensity = 0;
  bool ExportScan = false;
  int32_t ExportScanCounter = 0;
  int32_t ExportPeakCounter = 0;
  int32_t MSlevel = 2;
  float BasePeakMZ = 0;
  float BasePeakIntensity = 0;
  float TotalIonCount = 0;
  float FPrecursorIntensity = 0;
  int64_t EventXIC = 0;
  bool ScanRejected = false;
  bool ScanIncluded = false;
  int64_t MSMSBasePeakIntensity = 0;  // wide, so that huge intensities stay exact
  bool ForcedZ = false;
  int32_t MS1parent = 0;
  int32_t MS1ParentAbsolute = 0;

  size_t firstSlot = 0;
  uint32_t slotCount = 0;  // L, empty slots included
};

// One per-peak array of PeakSlots, as long as the slots' count; checked builds
// check every slot against that count.
template <class T>
class SlotColumn {
 public:
  T& operator[](size_t slot) {
    ORBENAL_ASSERT(slot < count_);
    return values_[slot];
  }
  const T& operator[](size_t slot) const {
    ORBENAL_ASSERT(slot < count_);
    return values_[slot];
  }
  T* data() { return values_.get(); }
  const T* data() const { return values_.get(); }

 private:
  friend struct PeakSlots;
  explicit SlotColumn(const size_t& count) : count_(count) {}
  void moveTo(size_t count, size_t room);  // new memory for room values, count of them kept

  std::unique_ptr<T[]> values_;
  const size_t& count_;  // the slots' count, held by PeakSlots
};

// The per-peak arrays of every scan of the loaded file, side by side. An empty slot
// has m/z and intensity 0. The arrays grow together, so that adding a slot checks the
// room once.
struct PeakSlots {
  SlotColumn<float> mz{count_};
  SlotColumn<float> intensity{count_};
  SlotColumn<uint8_t> KeepPeak{count_};  // passed the peak list and the intensity rules
  SlotColumn<uint8_t> HIPeak{count_};    // chosen by a selection step; written when both are set

  PeakSlots() = default;
  PeakSlots(const PeakSlots& other) { append(other); }
  PeakSlots& operator=(const PeakSlots& other) {
    if (this != &other) {
      truncate();
      append(other);
    }
    return *this;
  }

  size_t size() const { return count_; }
  void reserve(size_t count);
  void clear();     // releases the memory too
  void truncate();  // empties the arrays but keeps their memory
  void append(const PeakSlots& other);
  // Room for more slots past size(), to be written straight into the arrays by a
  // caller that counts them itself and then adds them with grow().
  // Growing, the room at least doubles, so that adding slot by slot stays linear.
  void reserveMore(size_t more) {
    if (count_ + more > room_) reserve(std::max({count_ + more, 2 * room_, size_t{4096}}));
  }
  void grow(size_t written) {
    ORBENAL_ASSERT(count_ + written <= room_);
    count_ += written;
  }
  [[gnu::always_inline]] void append(float slotMz, float slotIntensity, bool keep) {
    if (count_ == room_) [[unlikely]]
      reserveMore(1);
    const size_t slot = count_++;
    mz.values_[slot] = slotMz;
    intensity.values_[slot] = slotIntensity;
    KeepPeak.values_[slot] = keep;
    HIPeak.values_[slot] = 0;
  }

 private:
  size_t count_ = 0;
  size_t room_ = 0;
};

// Facts of the loaded file.
struct TMGXFile {
  std::string Filename;
  float XICScore = 0;
  int32_t ScanCount = 0;
  int32_t MSScanCount = 0;
  int32_t MSMSScanCount = 0;
};

// Everything a filter run holds for the file it works on.
struct FilterState {
  std::vector<GTScan> ScanTable;
  PeakSlots Slots;
  TMGXFile LoadedFile;
  int32_t ScanCounter = 0;
  int32_t MSScanCounter = 0;
  int32_t MSMSScanCounter = 0;
  float MzTolerance = 0;
  std::atomic<bool> AbortRequested{false};
  std::vector<uint32_t> ScratchScan;  // sort keys of the scan whose peaks are chosen
};

// Empties the scan table, the loaded-file facts and the scan counters. Logs
// "Now: Flushing between files".
void FlushBetweenFiles(FilterState& state, Host& host);

// Empties the table and sizes it to n fresh scans.
void PrepareScanTable(FilterState& state, size_t n);

// Gives a scan without slots its first one at the end of the arrays, and fills empty
// slots up to slot k.
void FillEmptySlots(FilterState& state, GTScan& scan, uint32_t k);

// Sets the scan's slot count to k + 1, filling new slots as empty, and puts a kept,
// unselected peak in slot k. The scan must be the last one that got slots.
[[gnu::always_inline]] inline void AddPeakSlot(FilterState& state, GTScan& scan, uint32_t k,
                                               float mz, float intensity) {
  // Peaks added in order find slots missing only at a scan's first.
  if (scan.slotCount < k || scan.slotCount == 0) [[unlikely]]
    FillEmptySlots(state, scan, k);
  state.Slots.append(mz, intensity, true);
  ++scan.slotCount;
}

// Numbers the exported scans 1, 2, 3 ... in table order.
void RenumberExportScans(FilterState& state);

// Gives every MS/MS scan with a parent number the export number of the last MS1 scan
// whose scan number equals it. Logs "Status: Checking scan number continuity".
// Throws the integer conversion error of the first MS1 scan number that is not an
// integer, but only when some MS/MS scan has a parent number.
void LinkParentScans(FilterState& state, Host& host);

}  // namespace orbenal
