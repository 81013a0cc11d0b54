#pragma once

#include <string>

#include "convert/scan_model.h"
#include "core/host.h"

namespace orbenal::convert {

// Reads one mzXML file into LScanTable with a streaming XML parser: whatever the line
// layout, attribute order or nesting, each scan element fills the next slot. Peaks are
// Base64, 32- or 64-bit, network order unless little-endian is declared, and may be
// zlib-compressed. Logs "Loading MZXML file", then "File: ", "Lines: ", "Scans: " and
// "all done". Throws an Error naming the file, line and scan on broken XML, a value
// that is not a number, or peaks that do not decode.
void LoadMZXML(ConverterState& state, const std::string& path, Host& host);

// Seconds of an xs:duration such as PT12.5S, PT1.5M, PT2M1S or PT0.5H; false when the
// text is not one.
bool durationSeconds(std::string_view text, double& seconds);

}  // namespace orbenal::convert
