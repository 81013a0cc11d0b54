#pragma once

#include <string>
#include <vector>

#include "core/host.h"

namespace orbenal::mgf {

// Concatenates the listed files, in order, into "Merged.txt" in the folder of the last
// one ("Merged.TXT" in the current folder when none is listed); a .gz file adds its
// inflated text. A file that cannot be
// read is logged and adds nothing. Returns why the merged file could not be written
// (also logged), or "" when it was.
std::string MergeFiles(const std::vector<std::string>& files, Host& host);

// "Merge files": MergeFiles, then the message box "Done!" or "Merge failed: " + reason.
// Returns whether the merged file was written.
bool Button8Click(const std::vector<std::string>& files, Host& host);

}  // namespace orbenal::mgf
