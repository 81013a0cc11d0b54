#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/settings.h"
#include "lists/peak_list.h"

namespace orbenal::noise {

// The noise profile: one bin per m/z met within the tolerance, in parallel arrays.
struct TUberscan {
  std::vector<float> Peak;              // m/z of the peak that opened the bin
  std::vector<int64_t> observations;    // peak lines that fell into the bin
  std::vector<int64_t> Percentage;      // observations per 100 scans, rounded
  std::vector<std::string> Annotation;  // a bin with one is not moved to the list
  std::vector<bool> flagignore;
};

// One bar of the persistence chart.
struct ChartBar {
  float mz;
  int64_t percentage;
  std::string label;
};

struct NoiseState {
  TUberscan Uberscan;
  int64_t ProfileScanTotal = 0;
  std::vector<ChartBar> Chart;  // in ascending m/z, as the window draws it

  void clear() { *this = NoiseState{}; }
};

// "Get noise profile": a hint when no file is listed, else FindPersistentPeaks.
void BPersistentClick(NoiseState& noise, const FilterSettings& settings, float tolerance,
                      const std::vector<std::string>& files, Host& host);

// Bins the peaks of the listed files' MS/MS scans by m/z, ranks the bins by how often
// they occur, keeps the EPersistentCutoff + 1 most frequent, lists and charts them.
// Throws an Error naming file and line on a peak whose m/z is not a number.
void FindPersistentPeaks(NoiseState& noise, const FilterSettings& settings, float tolerance,
                         const std::vector<std::string>& files, Host& host);

void CreateUberscan(NoiseState& noise, float tolerance, const std::vector<std::string>& files,
                    Host& host);
void CalculateUberPercentage(NoiseState& noise, Host& host);
void SortUberscan(NoiseState& noise, const FilterSettings& settings, Host& host);
void ExtendUberscan(NoiseState& noise);
void ListTopUberPeaks(NoiseState& noise, Host& host);

// "Profile to exclusion list :": appends the kept bins but the last with at least
// EPersistentPercentage % as ticked "NOISE" rejectors and rebuilds the grid.
void ProfileToExclusion(const NoiseState& noise, const FilterSettings& settings,
                        lists::PeakListState& list, Host& host);

}  // namespace orbenal::noise
