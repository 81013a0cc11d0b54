#include "filter/statistics.h"

#include "core/simd.h"

#if ORBENAL_SSE2
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/numbers.h"

namespace orbenal::filter {
namespace {

using core::toSingle;

// Adds in double precision and narrows to single, as every running sum here does.
float addSingle(float sum, double value) { return toSingle(static_cast<double>(sum) + value); }

// The same for two singles, faster: their double sum narrows to the correctly rounded
// single sum (a double holds more than twice a single's digits), which the single
// addition gives directly; only where that overflows does the narrowing saturate.
float addSingles(float sum, float value) {
  const float result = sum + value;
  if (std::isinf(result)) [[unlikely]] {
    return std::copysign(std::numeric_limits<float>::max(), result);
  }
  return result;
}

// The highest of the values and 0. Four lanes each keep the highest of their values;
// "x > highest ? x : highest" is what the processor's maximum does in every lane, so
// the result is the same as one value after another, NaNs passed over as there.
float highestOf(const float* values, size_t count) {
  float highest = 0;
  size_t k = 0;
#if ORBENAL_SSE2
  __m128 lanes = _mm_setzero_ps();
  for (; k + 4 <= count; k += 4) lanes = _mm_max_ps(_mm_loadu_ps(values + k), lanes);
  alignas(16) float lane[4];
  _mm_store_ps(lane, lanes);
  for (float value : lane) highest = value > highest ? value : highest;
#endif
  for (; k < count; ++k) highest = values[k] > highest ? values[k] : highest;
  return highest;
}

bool wantsIntensity(const GTScan& scan) {
  return scan.MSlevel > 1 && scan.FPrecursorIntensity == 0;
}

bool nearPrecursor(float mz, float precursor) {
  return toSingle(std::fabs(static_cast<double>(mz) - static_cast<double>(precursor))) <= 0.05f;
}

// For each MS/MS scan without a precursor intensity, the intensity (nearest integer) of
// the first peak of its parent near its precursor m/z; 0 when it has none. Each parent's
// peaks are walked once for all its children: sorted by precursor m/z, the children a
// peak is near lie side by side, and a child takes the first peak near it and leaves.
std::vector<double> parentPeakIntensities(const FilterState& state) {
  const std::vector<GTScan>& scans = state.ScanTable;
  std::unordered_map<int32_t, size_t> lastMsScan;  // scan number -> table index
  for (size_t i = 0; i < scans.size(); ++i) {
    if (scans[i].MSlevel != 1) continue;
    if (const auto number = core::tryStrictInt(scans[i].finnegan)) lastMsScan[*number] = i;
  }
  struct Child {
    size_t parent;
    float precursor;
    size_t index;
  };
  std::vector<Child> children;
  for (size_t n = 0; n < scans.size(); ++n) {
    if (!wantsIntensity(scans[n]) || scans[n].MS1parent <= 0) continue;
    const auto parent = lastMsScan.find(scans[n].MS1parent);
    if (parent != lastMsScan.end()) children.push_back({parent->second, scans[n].precursorMZ, n});
  }
  std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
    return a.parent != b.parent ? a.parent < b.parent : a.precursor < b.precursor;
  });
  std::vector<double> found(scans.size(), 0.0);
  std::vector<size_t> unfound;  // [k]: the first child from k on still without a peak
  for (size_t first = 0; first < children.size();) {
    size_t end = first;
    while (end < children.size() && children[end].parent == children[first].parent) ++end;
    const GTScan& ms = scans[children[first].parent];
    unfound.resize(end - first + 1);
    std::iota(unfound.begin(), unfound.end(), size_t{0});
    const auto next = [&unfound](size_t k) {
      while (unfound[k] != k) k = unfound[k] = unfound[unfound[k]];
      return k;
    };
    const auto group = children.begin() + static_cast<ptrdiff_t>(first);
    const auto groupEnd = children.begin() + static_cast<ptrdiff_t>(end);
    size_t left = end - first;
    for (size_t s = ms.firstSlot; s < ms.firstSlot + ms.slotCount && left > 0; ++s) {
      const float mz = state.Slots.mz[s];
      const auto low = std::partition_point(group, groupEnd, [mz](const Child& c) {
        return c.precursor < mz && !nearPrecursor(mz, c.precursor);
      });
      const auto high = std::partition_point(low, groupEnd, [mz](const Child& c) {
        return c.precursor <= mz || nearPrecursor(mz, c.precursor);
      });
      const auto stop = static_cast<size_t>(high - group);
      for (size_t k = next(static_cast<size_t>(low - group)); k < stop; k = next(k)) {
        found[group[static_cast<ptrdiff_t>(k)].index] = core::nearestInt(state.Slots.intensity[s]);
        unfound[k] = k + 1;
        --left;
      }
    }
    first = end;
  }
  return found;
}

}  // namespace

void RecreateIntensities(FilterState& state, Host& host) {
  host.log("now: Checking intensities");
  const int maximum = static_cast<int>(state.ScanTable.size()) - 1;
  host.progress(0, maximum);
  const std::vector<double> found = parentPeakIntensities(state);
  for (size_t n = 0; n < state.ScanTable.size(); ++n) {
    GTScan& scan = state.ScanTable[n];
    if (!wantsIntensity(scan)) continue;
    const double value = found[n];
    if (value > 1) {
      host.log("Precursor intensity recreated for scan " + std::to_string(n) + " : " +
               core::nearestIntText(value));
    }
    scan.FPrecursorIntensity = toSingle(value);
    scan.SprecursorIntensity = core::nearestIntText(value);
    host.progress(static_cast<int>(n), maximum);
    if (n % 100 == 0) host.stopIfRequested();
  }
  host.progress(0, maximum);
  host.log("Done: Checking intensities");
}

void CalculateAverageIntensity(FilterState& state, Host& host) {
  host.log("Calculating average intensity");
  const float* intensity = state.Slots.intensity.data();
  // Every slot but the last, in order.
  const auto added = [](const GTScan& scan) {
    return scan.slotCount == 0 ? 0 : scan.slotCount - 1;
  };
  const auto average = [](GTScan& scan, float sum) {
    const int64_t count = static_cast<int64_t>(scan.slotCount) - 1;
    scan.ScanAverageIntensity =
        count >= 2 ? toSingle(static_cast<double>(sum) / static_cast<double>(count)) : 0.0f;
  };
  // Two scans at a time: each sum is a chain of additions that must keep its order, and
  // two chains run side by side. An odd last scan goes with none.
  std::vector<GTScan>& scans = state.ScanTable;
  for (size_t i = 0; i < scans.size(); i += 2) {
    const bool pair = i + 1 < scans.size();
    const float* first = intensity + scans[i].firstSlot;
    const float* second = pair ? intensity + scans[i + 1].firstSlot : nullptr;
    const size_t firstCount = added(scans[i]);
    const size_t secondCount = pair ? added(scans[i + 1]) : 0;
    float firstSum = 0;
    float secondSum = 0;
    size_t k = 0;
    for (; k < std::min(firstCount, secondCount); ++k) {
      firstSum = addSingles(firstSum, first[k]);
      secondSum = addSingles(secondSum, second[k]);
    }
    for (size_t j = k; j < firstCount; ++j) firstSum = addSingles(firstSum, first[j]);
    for (size_t j = k; j < secondCount; ++j) secondSum = addSingles(secondSum, second[j]);
    average(scans[i], firstSum);
    if (pair) average(scans[i + 1], secondSum);
  }
}

void FindBasePeak(FilterState& state) {
  const float* intensity = state.Slots.intensity.data();
  for (GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1) continue;
    const float highest = highestOf(intensity + scan.firstSlot, scan.slotCount);
    scan.MSMSBasePeakIntensity = static_cast<int64_t>(
        std::min(core::nearestInt(highest), 4.0e18));  // far beyond any intensity, within 64 bits
  }
}

void RemoveZeroValues(FilterState& state, Host& host) {
  host.log("Removing zero-values");
  const float* intensity = state.Slots.intensity.data();
  uint8_t* keep = state.Slots.KeepPeak.data();
  for (const GTScan& scan : state.ScanTable) {
    if (scan.slotCount <= 3) continue;
    // The bounds are read once: a flag written could be any byte for the compiler.
    const size_t end = scan.firstSlot + scan.slotCount;
    for (size_t s = scan.firstSlot + 1; s < end; ++s) keep[s] = intensity[s] > 1.0f;
  }
  host.log("Done: Removing zero-values");
}

void CalculateEventXIC(FilterState& state, Host& host) {
  host.log("Now: Calculating ion count");
  constexpr int64_t kMaxCount = std::numeric_limits<int64_t>::max();
  const float* intensity = state.Slots.intensity.data();
  int64_t msScans = 0;
  float scoreSum = 0;
  for (size_t n = 0; n < state.ScanTable.size(); ++n) {
    GTScan& scan = state.ScanTable[n];
    if (scan.MSlevel != 1) continue;
    ++msScans;
    int64_t total = 0;
    for (size_t s = scan.firstSlot; s < scan.firstSlot + scan.slotCount; ++s) {
      const double rounded = core::nearestInt(intensity[s]);
      if (rounded <= 100000) continue;
      const double room = static_cast<double>(kMaxCount - total);
      total = rounded >= room ? kMaxCount : total + static_cast<int64_t>(rounded);
    }
    scan.EventXIC = total;
    float score = 0;
    if (total <= 0) {
      host.log("Err. Eventxic = 0 in scan " + std::to_string(n));
    } else {
      score = toSingle(std::log10(static_cast<double>(total)));
    }
    scoreSum = addSingle(scoreSum, score);
  }
  state.LoadedFile.XICScore = 0;
  float score = 0;
  if (msScans >= 3) {
    score = toSingle(static_cast<double>(scoreSum) / static_cast<double>(msScans));
    state.LoadedFile.XICScore = score;
  }
  host.log("Info: Intensity score for this file is: " + core::patternText(score, 2));
  host.log("Done: Calculating ion count");
}

void ForceCharge(FilterState& state, const FilterSettings& settings, Host& host) {
  const std::string& text = settings.EForceCharge;
  const int32_t charge = core::lenientInt(text);
  host.log("Now: Forcing all scans to have a charge of " + text);
  for (size_t n = 0; n < state.ScanTable.size(); ++n) {
    GTScan& scan = state.ScanTable[n];
    if (scan.MSlevel <= 1 || scan.numcharge == charge) continue;
    host.log("scan: " + std::to_string(n) + " ;Changing charge from " +
             std::to_string(scan.numcharge) + " into " + text);
    scan.charge = "CHARGE=" + text + scan.polarity;
    scan.numcharge = charge;
    scan.ForcedZ = true;
  }
}

void SelectByIntensity(FilterState& state, const FilterSettings& settings, Host& host) {
  const int32_t percentage = core::lenientInt(settings.EIntensityCutoff);
  const int maximum = static_cast<int>(state.ScanTable.size()) - 1;
  host.progress(0, maximum);
  PeakSlots& slots = state.Slots;
  for (size_t n = 0; n < state.ScanTable.size(); ++n) {
    const GTScan& scan = state.ScanTable[n];
    if (scan.MSlevel <= 1) continue;
    const double threshold =
        core::nearestInt(static_cast<double>(scan.ScanAverageIntensity) * (percentage / 100.0));
    for (size_t s = scan.firstSlot; s < scan.firstSlot + scan.slotCount; ++s) {
      const bool keep = slots.intensity[s] >= threshold && slots.intensity[s] > 10.0f;
      slots.KeepPeak[s] = keep;
      slots.HIPeak[s] = keep;
    }
    host.progress(static_cast<int>(n), maximum);
  }
  host.progress(0, maximum);
}

void AllowLowPAss(FilterState& state, const FilterSettings& settings, Host& host) {
  host.log("Allowing low-pass");
  const float cutoff = toSingle(core::lenientFloat(settings.ELowPass));
  PeakSlots& slots = state.Slots;
  for (size_t s = 0; s < slots.size(); ++s) {
    if (slots.mz[s] <= cutoff && slots.KeepPeak[s]) slots.HIPeak[s] = 1;
  }
}

void CountExportPeaks(FilterState& state, Host& host) {
  host.log("now: Counting export peaks");
  const uint8_t* keep = state.Slots.KeepPeak.data();
  for (GTScan& scan : state.ScanTable) {
    int32_t count = 0;
    for (size_t s = scan.firstSlot; s < scan.firstSlot + scan.slotCount; ++s) count += keep[s];
    scan.ExportPeakCounter = count;
  }
}

}  // namespace orbenal::filter
