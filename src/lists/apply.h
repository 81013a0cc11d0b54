#pragma once

#include "core/host.h"
#include "core/scan_table.h"
#include "core/settings.h"
#include "lists/peak_list.h"

namespace orbenal::lists {

// Before a run: each entry shown in the grid is Selected exactly when its row lies in
// the grid's cell selection.
void ActivateInclusionExclusion(PeakListState& list);

// Selected of every entry: whether its row's "Selected" box is ticked.
void refreshSelectedFromTicks(PeakListState& list);

// Refreshes Selected from the grid's ticks, then in every MS/MS scan removes the peaks
// within 0.1 of a ticked rejector and keeps those within 0.1 of a ticked includer (the
// last matching entry in list order decides), and rejects scans by their counts of
// matches. Logs "Checking In/EXclusion lists:" and "Done: In/Exclusion lists ions:".
void InExcludePeaks(FilterState& state, const FilterSettings& settings, PeakListState& list,
                    Host& host);

}  // namespace orbenal::lists
