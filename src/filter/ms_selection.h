#pragma once

#include "core/host.h"
#include "core/scan_table.h"
#include "core/settings.h"

// The steps that choose the peaks of MS scans (written to MGX only) and the MS scans
// themselves.
namespace orbenal::filter {

// "All": KeepPeak and HIPeak on every slot of every MS scan.
void AcceptAllMSpeaks(FilterState& state);

// "Only top": the EMaxMSPEaks most intense slots of each MS scan get HIPeak. Logs
// "Sorting peaks on MS level" and "Keeping K peeks per ms scan".
void DoSortMS(FilterState& state, const FilterSettings& settings, Host& host);

// "Min. intensity of:": HIPeak on MS slots of at least EMsCutoffInt; others untouched.
void CropMSpeaks(FilterState& state, const FilterSettings& settings, Host& host);

// "Only Parent scan": only the MS scans that are parents of exported MS/MS scans stay
// exported. Logs "Singling out MS parent scans".
void SelectOnlyPArents(FilterState& state, Host& host);

}  // namespace orbenal::filter
