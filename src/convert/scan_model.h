#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orbenal::convert {

// One scan of the mzXML file being converted. Peak arrays are parallel; element 0
// never holds a peak.
struct LTscan {
  int32_t Scanno = 0;
  double BasePeakMZ = 0;
  double BasePeakIntensity = 0;
  double PrecursorMZ = 0;
  double PrecursorIntensity = 0;
  int32_t PrecursorCharge = 0;
  double PrecursorMass = 0;
  int64_t TotalIonCount = 0;  // wide: a rounded ion current may exceed 32 bits
  std::vector<double> PeakMZ;
  std::vector<double> PeakIntensity;
  double RETNtime = 0;  // seconds
  int32_t MSLevel = 0;  // 0: a slot that holds no scan
  int32_t Peakscount = 0;
  double RelInt = 0;
  double HighestIntensity = 0;  // a peak's relative intensity is its share of this
  bool IgnoreScan = false;
  int32_t ParentScan = 0;
  std::string FragType;
  std::string Polarity;
  std::string Title;

  // RelPeakInt[j]: the peak's intensity in percent of the scan's highest peak, 0 in a
  // scan that is ignored. Computed where it is read rather than stored per peak.
  double RelPeakInt(size_t j) const {
    return IgnoreScan ? 0 : PeakIntensity[j] / HighestIntensity * 100;
  }
};

// The converter's table: slot 0 is never filled, the k-th scan of the file is slot k.
struct ConverterState {
  std::vector<LTscan> LScanTable;
  int64_t LScanIndex = 0;
  std::atomic<bool> FlagABort{false};  // stops the batch before its next file
};

// The converter window's options.
struct ConverterSettings {
  bool CbAutoCorrect = true;       // "Auto correct masses"
  bool RemoveSingletons1 = false;  // "Remove Singletons": acts on nothing
};

}  // namespace orbenal::convert
