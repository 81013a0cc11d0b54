#pragma once

#include <string>

#include "core/host.h"
#include "core/scan_table.h"

namespace orbenal::mgf {

// Reads one MGF or MGX file, a few megabytes at a time, into the scan table: keys by substring,
// values from fixed columns, comment and header lines skipped, peaks kept only above m/z 10 and
// intensity 100. Fills LoadedFile and adds to the scan counters. Logs
// "Status: Loading a file", "Read lines: ", the time with " scans in toto" and
// "Done: Loading " + path. Throws an Error naming the file and line on a value that
// does not convert or a peak line with a single field. With threads above 1, each
// piece is cut at scan starts and its parts read side by side, to the same result.
void LoadMGX(FilterState& state, const std::string& path, Host& host, int threads = 1);

// The local time of day as hh:mm:ss.
std::string timeOfDay();

}  // namespace orbenal::mgf
