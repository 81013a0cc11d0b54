#pragma once

// Helpers on file names that every kind of run (filter, repair, convert) shares.

#include <string>

namespace orbenal::core {

// The extension from the last '.', in lower case ("" when there is none).
std::string lowerExtension(const std::string& path);

}  // namespace orbenal::core
