#pragma once

// Helpers on file names that every kind of run (filter, repair, convert) shares.

#include <string>

namespace orbenal::core {

// The extension from the last '.', in lower case ("" when there is none).
std::string lowerExtension(const std::string& path);

// True when the name ends in ".gz" (any letter case): the file holds gzip data.
bool isGzipName(const std::string& path);

// The name the data has inside a ".gz" file ("x.mgf.gz" gives "x.mgf"); other names
// stay as they are.
std::string withoutGzipSuffix(const std::string& path);

}  // namespace orbenal::core
