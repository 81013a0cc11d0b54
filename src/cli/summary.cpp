/*
 * Turns one file's FileResult into the lines standard error shows for it: summaryLine for every
 * file, and zeroScanWarning only when nothing was written and no error came. Both print file names
 * through displayPath, so a name reads relative to the current folder whenever that is possible.
 */
#include "cli/summary.h"

#include <algorithm>
#include <filesystem>

namespace orbenal::cli {

std::string displayPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return path;
  const std::filesystem::path relative = std::filesystem::path(path).lexically_relative(here);
  // lexically_relative gives an empty path when the two cannot be related, as for a relative input
  // against the absolute current folder, and a path starting ".." for one outside the folder: with
  // the folder /data, /data/run/F13.mgf shows as run/F13.mgf, but /other/F13.mgf stays as given.
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.string();
}

std::string summaryLine(const FileResult& result) {
  std::string line = displayPath(result.input) + ": " + std::to_string(result.scansRead) +
                     " scans read, " + std::to_string(result.scansWritten) + " written";
  return line + (result.output.empty() ? ", no output" : " -> " + displayPath(result.output));
}

std::optional<std::string> zeroScanWarning(const FileResult& result) {
  if (!result.error.empty() || result.scansWritten > 0) return std::nullopt;
  std::string why;
  if (result.scansRead == 0) {
    why = "the file holds no scan";
  } else if (result.rejections.empty()) {
    why = result.scansTested == 0 ? "no scan to write (MGF output takes MS/MS scans only)"
                                  : "no scan to write";
  } else {
    // The tests that refused every scan; else the one that refused the most.
    std::string everyScan;
    for (const auto& [reason, count] : result.rejections) {
      // A test counts as refusing every scan when its count equals scansTested; several such tests
      // are joined with "; ".
      if (count == result.scansTested) everyScan += (everyScan.empty() ? "" : "; ") + reason;
    }
    // Only reached with rejections not empty, so most never points past the end; on equal counts
    // max_element keeps the first one in the container's order.
    const auto most =
        std::max_element(result.rejections.begin(), result.rejections.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    why = !everyScan.empty() ? "every scan was rejected: " + everyScan
                             : "every scan was rejected, most often for " + most->first + " (" +
                                   std::to_string(most->second) + " of " +
                                   std::to_string(result.scansTested) + ")";
  }
  return "Warning: " + displayPath(result.input) + ": " + why + "; -v shows why";
}

}  // namespace orbenal::cli
