#pragma once

#include <cstdint>

#include "core/host.h"
#include "core/scan_table.h"
#include "core/settings.h"

namespace orbenal::filter {

// Sets (SetAllHI) or clears (SetAllLo) HIPeak on every slot of the scan, empty ones too.
void SetAllHI(FilterState& state, const GTScan& scan);
void SetAllLo(FilterState& state, const GTScan& scan);

// Clears HIPeak on every slot of the scan, then sets it on its most intense slots:
// max(limit, 1) of them, or all when there are fewer. Among equal intensities the
// lower slot wins; the result equals a stable sort, highest first, cut at the limit.
void MarkMostIntense(FilterState& state, const GTScan& scan, int64_t limit);

// Sets KeepPeak on every slot of the scan, empty ones too.
void AcceptAllPeaks(FilterState& state, const GTScan& scan);

// "Keep most intense" / "Dynamic cutoff": HIPeak on the most intense slots of each
// MS/MS scan, up to EMaxPeaks or 5 per 100 units of precursor mass; scans with an
// excluded charge or no more slots than the limit keep every slot. Logs
// "Sorting peaks on ms/ms level" and a line for each trimmed scan of 2000 slots or more.
void DoSortMSMS(FilterState& state, const FilterSettings& settings, Host& host);

// "Keep all peaks (reformat only)": HIPeak on every slot of every MS/MS scan.
void KeepAllMSMSPeaks(FilterState& state);

}  // namespace orbenal::filter
