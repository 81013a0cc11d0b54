#pragma once

// The lines standard error shows for each file of a run by default: the summary and,
// when a file gives no scan, a warning that says why.

#include <optional>
#include <string>

#include "core/file_result.h"

namespace orbenal::cli {

// The path relative to the current folder when it lies inside it, else as it is.
std::string displayPath(const std::string& path);

// "F13.mgf: 1406 scans read, 614 written -> Dynamic_F13.mgf.MGF".
std::string summaryLine(const FileResult& result);

// For a file that was written without a scan: "Warning: NAME: " and why, in one line
// ("every scan was rejected: no TITLE line; -v shows why"). Nothing otherwise.
std::optional<std::string> zeroScanWarning(const FileResult& result);

}  // namespace orbenal::cli
