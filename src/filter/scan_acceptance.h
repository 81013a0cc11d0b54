#pragma once

#include "core/host.h"
#include "core/scan_table.h"
#include "core/settings.h"

namespace orbenal::filter {

// Decides ExportScan of every scan: charge, peak count, average, precursor and base-peak
// intensity, precursor mass, title, and the peak list's verdict. Logs a status line and
// a line for most rejections.
void FilterExportScans(FilterState& state, const FilterSettings& settings, Host& host);

}  // namespace orbenal::filter
