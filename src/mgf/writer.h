#pragma once

#include <string>

#include "core/host.h"
#include "core/output_file.h"
#include "core/scan_table.h"
#include "core/settings.h"

namespace orbenal::mgf {

// Writes the exported scans (MGF: MS/MS scans only) and within them the peaks with both
// KeepPeak and HIPeak set, as MGF or, with RbMGX, as MGX with its header and extra
// keys; with RbGhostRejected, MGX also gets the rejected peaks as "#" lines. Logs
// "Saving file " + path. Returns the file uncommitted: it appears under its name when
// the caller commits it. With threads above 1, runs of scans are put into text side by
// side, and written in order.
[[nodiscard]] core::OutputFile SaveMGX(const FilterState& state, const FilterSettings& settings,
                                       const std::string& path, Host& host, int threads = 1);

}  // namespace orbenal::mgf
