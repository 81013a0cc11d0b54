#include "convert/post_processing.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/numbers.h"
#include "core/scan_table.h"

namespace orbenal::convert {

void RemoveZeroValues(ConverterState& state, Host& host) {
  host.log("Now: Removing zero values");
  const int maximum = static_cast<int>(state.LScanTable.size()) - 1;
  host.progress(0, maximum);
  for (size_t s = 1; s < state.LScanTable.size(); ++s) {
    LTscan& scan = state.LScanTable[s];
    const size_t size = scan.PeakIntensity.size();
    scan.PeakMZ.resize(size);
    // Kept peaks move to elements 1, 2, ...; element 0, which would move up, goes
    // through a copy.
    const bool firstKept = size > 0 && scan.PeakMZ[0] > 10.0 && scan.PeakIntensity[0] > 10.0;
    const double firstMz = size > 0 ? scan.PeakMZ[0] : 0;
    const double firstIntensity = size > 0 ? scan.PeakIntensity[0] : 0;
    std::vector<double> mzs;
    std::vector<double> intensities;
    size_t kept = 1;
    for (size_t j = 1; j < size; ++j) {
      if (scan.PeakMZ[j] > 10.0 && scan.PeakIntensity[j] > 10.0) {
        if (firstKept) {
          mzs.push_back(scan.PeakMZ[j]);
          intensities.push_back(scan.PeakIntensity[j]);
        } else {
          scan.PeakMZ[kept] = scan.PeakMZ[j];
          scan.PeakIntensity[kept] = scan.PeakIntensity[j];
        }
        ++kept;
      }
    }
    if (firstKept) {
      mzs.insert(mzs.begin(), {0.0, firstMz});
      intensities.insert(intensities.begin(), {0.0, firstIntensity});
      scan.PeakMZ = std::move(mzs);
      scan.PeakIntensity = std::move(intensities);
    } else {
      scan.PeakMZ.resize(kept);
      scan.PeakIntensity.resize(kept);
      scan.PeakMZ[0] = 0;
      scan.PeakIntensity[0] = 0;
    }
    host.progress(static_cast<int>(s), maximum);
    if (s % 100 == 0) host.stopIfRequested();
  }
  host.progress(0, maximum);
  host.log("Done: Removing zero values");
}

void ComputeRelPrecInt(ConverterState& state, Host& host) {
  host.log("Now: Computing relative precursor intensities");
  double surveyMaximum = 0;
  double precursorMaximum = 0;
  for (const LTscan& scan : state.LScanTable) {
    if (scan.MSLevel == 1 && scan.BasePeakIntensity > surveyMaximum)
      surveyMaximum = scan.BasePeakIntensity;
    if (scan.MSLevel == 2 && scan.PrecursorIntensity > precursorMaximum) {
      precursorMaximum = scan.PrecursorIntensity;
    }
  }
  if (surveyMaximum == 0 || precursorMaximum == 0) {
    host.log("Error: something not right with the precursor intensities");
    return;
  }
  for (LTscan& scan : state.LScanTable) {
    if (scan.MSLevel == 1) scan.RelInt = scan.BasePeakIntensity / surveyMaximum * 100;
    if (scan.MSLevel == 2) scan.RelInt = scan.PrecursorIntensity / precursorMaximum * 100;
  }
  host.log("Done: Computing relative precursor intensities");
}

void ComputeRelPeakIntensity(ConverterState& state, Host& host) {
  host.log("Now: Computing relative peak intensities");
  const int maximum = static_cast<int>(state.LScanTable.size()) - 1;
  host.progress(0, maximum);
  for (size_t s = 0; s < state.LScanTable.size(); ++s) {
    LTscan& scan = state.LScanTable[s];
    scan.HighestIntensity = 0;
    for (double intensity : scan.PeakIntensity) {
      if (intensity > scan.HighestIntensity) scan.HighestIntensity = intensity;
    }
    scan.IgnoreScan = scan.HighestIntensity < 10.0;
    if (scan.IgnoreScan) continue;
    host.progress(static_cast<int>(s), maximum);
    if (s % 100 == 0) host.stopIfRequested();
  }
  host.log("Done: Computing relative peak intensities");
  host.progress(0, maximum);
}

void IsotopeCorrection(ConverterState& state, Host& host) {
  host.log("Refining Precursor isotopes.");
  const double hydrogen = HydrogenMass;
  std::unordered_map<int32_t, size_t> lastScanNumbered;
  for (size_t s = 1; s < state.LScanTable.size(); ++s) {
    lastScanNumbered[state.LScanTable[s].Scanno] = s;
  }
  int64_t corrected = 0;
  for (LTscan& scan : state.LScanTable) {
    if (scan.MSLevel <= 1 || scan.ParentScan <= 0 || scan.PrecursorIntensity <= 0) continue;
    if (scan.PrecursorCharge == 0) continue;
    const auto parent = lastScanNumbered.find(scan.ParentScan);
    if (parent == lastScanNumbered.end()) continue;
    const LTscan& survey = state.LScanTable[parent->second];
    const double m = scan.PrecursorMZ;
    const int32_t z = scan.PrecursorCharge;
    const double threshold = std::max(scan.PrecursorIntensity / 2, 1000.0);
    const double target = m - hydrogen / z;
    for (size_t j = 0; j < survey.PeakIntensity.size() && j < survey.PeakMZ.size(); ++j) {
      if (!(survey.PeakIntensity[j] > threshold)) continue;
      const double peak = survey.PeakMZ[j];
      if (std::fabs(target - peak) <= 0.05) {
        ++corrected;
        scan.Title += "(Parent mass corrected from " + core::patternText(m, 5) + ") ";
        scan.PrecursorMZ = peak;
        scan.PrecursorMass = peak * z - z * hydrogen;
        break;
      }
      if (peak > m) break;
    }
  }
  host.log("Corrected " + std::to_string(corrected) + " parent isotopes.");
}

}  // namespace orbenal::convert
