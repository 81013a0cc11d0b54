#pragma once

#include <string>
#include <vector>

#include "core/host.h"

namespace orbenal::mgf {

struct MergeOutcome {
  std::string failure;    // why no merged file was written (also logged), "" when it was
  size_t unreadable = 0;  // listed files that could not be read
};

// Concatenates the listed files, in order, into "Merged.txt" in the folder of the last
// one; a .gz file adds its inflated text. A file that cannot be read is logged and adds
// nothing; when not one could be read (or none is listed) nothing is written and the
// failure is "nothing to merge".
MergeOutcome MergeFiles(const std::vector<std::string>& files, Host& host);

// "Merge files": MergeFiles, then the message box "Done!" or "Merge failed: " + reason.
MergeOutcome Button8Click(const std::vector<std::string>& files, Host& host);

}  // namespace orbenal::mgf
