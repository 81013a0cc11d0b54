#pragma once

#include "core/host.h"
#include "core/scan_table.h"
#include "core/settings.h"

// The whole-table steps that compute scan statistics, repair or force scan facts and
// apply the intensity rules to peaks.
namespace orbenal::filter {

// A missing precursor intensity of an MS/MS scan is taken from the first peak of its
// parent MS scan within 0.05 of its precursor m/z. The parent is the last MS scan whose
// scan number equals the parent number. Logs "now: Checking intensities", a line per
// recreated value above 1, and "Done: Checking intensities".
void RecreateIntensities(FilterState& state, Host& host);

// ScanAverageIntensity: the sum over every slot but the last, divided by L - 1.
// Logs "Calculating average intensity".
void CalculateAverageIntensity(FilterState& state, Host& host);

// MSMSBasePeakIntensity of every MS/MS scan: its highest intensity, nearest integer.
void FindBasePeak(FilterState& state);

// KeepPeak of slots 1 to L - 1 of scans with more than 3 slots: intensity above 1.
// Logs "Removing zero-values" and "Done: Removing zero-values".
void RemoveZeroValues(FilterState& state, Host& host);

// EventXIC of every MS scan and the file's XICScore. Logs "Now: Calculating ion
// count", the scans without ion count, the score and "Done: Calculating ion count".
void CalculateEventXIC(FilterState& state, Host& host);

// "Assign charge to all scans": every MS/MS scan gets the charge EForceCharge.
void ForceCharge(FilterState& state, const FilterSettings& settings, Host& host);

// "Keep peaks with min.": KeepPeak and HIPeak of MS/MS slots by a percentage of the
// scan's average intensity.
void SelectByIntensity(FilterState& state, const FilterSettings& settings, Host& host);

// "Low-pass filter": HIPeak on every kept slot at or below ELowPass. Logs
// "Allowing low-pass".
void AllowLowPAss(FilterState& state, const FilterSettings& settings, Host& host);

// ExportPeakCounter: the slots with KeepPeak. Logs "now: Counting export peaks".
void CountExportPeaks(FilterState& state, Host& host);

}  // namespace orbenal::filter
