#include "convert/post_processing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/range_minimum.h"
#include "core/scan_table.h"

namespace orbenal::convert {

namespace {

constexpr size_t kNoPeak = SIZE_MAX;

// A scan whose precursor may be one isotope step too high, and the survey peak found
// for it.
struct IsotopeQuery {
  size_t survey;
  size_t scan;
  double mz;         // the precursor
  double target;     // one isotope step below it
  double threshold;  // a peak must be above this intensity
  size_t peak = kNoPeak;
};

bool nearTarget(double target, double peak) { return std::fabs(target - peak) <= 0.05; }

size_t peakCount(const LTscan& scan) {
  return std::min(scan.PeakMZ.size(), scan.PeakIntensity.size());
}

// The rule: the survey's peaks in order, those not above the threshold passed over; the
// first near the target is taken, the first above the precursor ends the search.
void walkPeaks(const LTscan& survey, IsotopeQuery& query) {
  for (size_t j = 0; j < peakCount(survey); ++j) {
    if (!(survey.PeakIntensity[j] > query.threshold)) continue;
    const double peak = survey.PeakMZ[j];
    if (nearTarget(query.target, peak)) {
      query.peak = j;
      return;
    }
    if (peak > query.mz) return;
  }
}

// The same answers for many scans of one survey, without a walk each. Taken in falling
// threshold, the scans switch on the peaks above it. In m/z order the peaks near a
// target lie side by side, and so do those above a precursor; the first of each in
// survey order is a range minimum over the peaks switched on, and the rule takes the
// near one unless the search ended before it.
void indexPeaks(const LTscan& survey, std::vector<IsotopeQuery*>& queries) {
  const double* mzs = survey.PeakMZ.data();
  const double* intensities = survey.PeakIntensity.data();
  std::vector<uint32_t> byMz;  // a peak without an m/z is neither near nor above
  for (size_t j = 0; j < peakCount(survey); ++j) {
    if (!std::isnan(mzs[j])) byMz.push_back(static_cast<uint32_t>(j));
  }
  std::sort(byMz.begin(), byMz.end(), [mzs](uint32_t a, uint32_t b) { return mzs[a] < mzs[b]; });
  std::vector<uint32_t> place(peakCount(survey));
  for (size_t k = 0; k < byMz.size(); ++k) place[byMz[k]] = static_cast<uint32_t>(k);
  std::vector<uint32_t> byIntensity;  // one without an intensity is never above a threshold
  std::copy_if(byMz.begin(), byMz.end(), std::back_inserter(byIntensity),
               [intensities](uint32_t j) { return !std::isnan(intensities[j]); });
  std::stable_sort(byIntensity.begin(), byIntensity.end(), [intensities](uint32_t a, uint32_t b) {
    return intensities[a] > intensities[b];
  });
  // Without a threshold or a precursor nothing is found.
  std::erase_if(queries, [](const IsotopeQuery* query) {
    return std::isnan(query->threshold) || std::isnan(query->mz);
  });
  std::sort(queries.begin(), queries.end(), [](const IsotopeQuery* a, const IsotopeQuery* b) {
    return a->threshold > b->threshold;
  });
  core::RangeMinimum on(byMz.size());
  size_t switched = 0;
  for (IsotopeQuery* query : queries) {
    for (; switched < byIntensity.size(); ++switched) {
      const uint32_t j = byIntensity[switched];
      if (!(intensities[j] > query->threshold)) break;
      on.set(place[j], j);
    }
    const double target = query->target;
    uint32_t near = core::RangeMinimum::kNone;
    if (std::isfinite(target)) {
      const auto low = std::partition_point(byMz.begin(), byMz.end(), [&](uint32_t j) {
        return mzs[j] < target && !nearTarget(target, mzs[j]);
      });
      const auto high = std::partition_point(low, byMz.end(), [&](uint32_t j) {
        return mzs[j] <= target || nearTarget(target, mzs[j]);
      });
      near = on.lowest(static_cast<size_t>(low - byMz.begin()),
                       static_cast<size_t>(high - byMz.begin()));
    }
    const auto above = std::partition_point(byMz.begin(), byMz.end(),
                                            [&](uint32_t j) { return mzs[j] <= query->mz; });
    const uint32_t stop = on.lowest(static_cast<size_t>(above - byMz.begin()), byMz.size());
    if (near != core::RangeMinimum::kNone && near <= stop) query->peak = near;
  }
}

// Each survey's scans walk its peaks when they are few (at most about log2 of its peak
// count, so the walks cost no more than indexing), else go through indexPeaks.
void findIsotopePeaks(const std::vector<LTscan>& scans, std::vector<IsotopeQuery>& queries) {
  std::vector<IsotopeQuery*> bySurvey;
  bySurvey.reserve(queries.size());
  for (IsotopeQuery& query : queries) bySurvey.push_back(&query);
  std::stable_sort(
      bySurvey.begin(), bySurvey.end(),
      [](const IsotopeQuery* a, const IsotopeQuery* b) { return a->survey < b->survey; });
  for (size_t first = 0; first < bySurvey.size();) {
    const LTscan& survey = scans[bySurvey[first]->survey];
    size_t end = first;
    while (end < bySurvey.size() && bySurvey[end]->survey == bySurvey[first]->survey) ++end;
    if (end - first <= static_cast<size_t>(std::bit_width(peakCount(survey)))) {
      for (size_t k = first; k < end; ++k) walkPeaks(survey, *bySurvey[k]);
    } else {
      std::vector<IsotopeQuery*> group(bySurvey.begin() + static_cast<ptrdiff_t>(first),
                                       bySurvey.begin() + static_cast<ptrdiff_t>(end));
      indexPeaks(survey, group);
    }
    first = end;
  }
}

}  // namespace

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
    if (s % 100 == 0) host.processPendingMessages();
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
    if (s % 100 == 0) host.processPendingMessages();
  }
  host.log("Done: Computing relative peak intensities");
  host.progress(0, maximum);
}

void IsotopeCorrection(ConverterState& state, Host& host) {
  host.log("Refining Precursor isotopes.");
  const double hydrogen = HydrogenMass;
  std::vector<LTscan>& scans = state.LScanTable;
  // Scan numbers sorted, not hashed: no choice of numbers makes a lookup slow.
  std::vector<std::pair<int32_t, size_t>> numbered;
  for (size_t s = 1; s < scans.size(); ++s) numbered.emplace_back(scans[s].Scanno, s);
  std::sort(numbered.begin(), numbered.end());
  std::vector<IsotopeQuery> queries;
  for (size_t s = 0; s < scans.size(); ++s) {
    const LTscan& scan = scans[s];
    if (scan.MSLevel <= 1 || scan.ParentScan <= 0 || scan.PrecursorIntensity <= 0) continue;
    if (scan.PrecursorCharge == 0) continue;
    const auto after = std::upper_bound(numbered.begin(), numbered.end(),
                                        std::pair<int32_t, size_t>(scan.ParentScan, SIZE_MAX));
    if (after == numbered.begin() || std::prev(after)->first != scan.ParentScan) continue;
    const double m = scan.PrecursorMZ;
    queries.push_back({std::prev(after)->second, s, m, m - hydrogen / scan.PrecursorCharge,
                       std::max(scan.PrecursorIntensity / 2, 1000.0)});
  }
  findIsotopePeaks(scans, queries);
  int64_t corrected = 0;
  for (const IsotopeQuery& query : queries) {
    if (query.peak == kNoPeak) continue;
    LTscan& scan = scans[query.scan];
    const double peak = scans[query.survey].PeakMZ[query.peak];
    const int32_t z = scan.PrecursorCharge;
    ++corrected;
    scan.Title += "(Parent mass corrected from " + core::patternText(query.mz, 5) + ") ";
    scan.PrecursorMZ = peak;
    scan.PrecursorMass = peak * z - z * hydrogen;
  }
  host.log("Corrected " + std::to_string(corrected) + " parent isotopes.");
}

}  // namespace orbenal::convert
