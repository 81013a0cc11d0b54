#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/scan_table.h"
#include "core/settings.h"
#include "lists/peak_list.h"

namespace orbenal::filter {

// Where a run writes the filtered copy of an input: its folder (or outputFolder when
// given), the peak mode's prefix ("Dynamic", EMaxPeaks, or EIntensityCutoff + "%"), "_",
// its name (without ".gz"), ".MGF" or ".MGX".
std::string outputName(const std::string& input, const FilterSettings& settings,
                       const std::string& outputFolder = "");

// The run over the listed files: read, every step its options enable, numbered,
// linked, written next to the input. With jobs above 1 that many files are worked on at
// once, each with a table of its own; the outputs and the log (each file's lines
// together, in list order) are those of one file at a time. Checks the abort request
// before each file. Throws the Error of the first file that fails; earlier outputs
// stay (and, with several jobs, those of the files that were already under way). With
// batch.keepGoing a failing file is logged as "Error: " + its message and the run goes
// on. Each file's result reaches host.fileDone after its log lines.
void DoFormat(FilterState& state, const FilterSettings& settings, lists::PeakListState& list,
              const std::vector<std::string>& files, Host& host, int jobs = 1,
              const BatchOptions& batch = {});

// The run "Start filtering" starts once it has cleared the abort request: reads the m/z
// tolerance, runs DoFormat and logs "ALL DONE!" when it returns. The window clears the
// request itself, so that an "ABORT" pressed as the run starts is not lost.
void runFromStart(FilterState& state, const FilterSettings& settings, lists::PeakListState& list,
                  const std::vector<std::string>& files, Host& host, int jobs = 1,
                  const BatchOptions& batch = {});
// "Start filtering": clears the abort request, then runFromStart.
void BStartClick(FilterState& state, const FilterSettings& settings, lists::PeakListState& list,
                 const std::vector<std::string>& files, Host& host, int jobs = 1,
                 const BatchOptions& batch = {});

}  // namespace orbenal::filter
