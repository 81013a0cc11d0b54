#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/scan_table.h"

namespace orbenal::mgf {

// Whether repair drops the line: a damaged peak line, with no "=", not a scan marker,
// whose first or second field (split at blanks and tabs) is the number 0.
bool isDamagedPeakLine(std::string_view line);

// Copies the file without its damaged peak lines to the name the save dialog gives
// (".MGF" appended unless it already ends in ".mgf" in any letter case); a cancelled
// dialog writes nothing. Logs its progress every 10000 kept lines.
void FileRepair(const std::string& path, Host& host);

// "File Repair": FileRepair for every listed .mgf or .mgx file (or .mgf.gz, .mgx.gz), the scan
// table emptied before each.
void BFileRepairClick(FilterState& state, const std::vector<std::string>& files, Host& host);

}  // namespace orbenal::mgf
