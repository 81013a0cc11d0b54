#pragma once

#include <string>
#include <string_view>

#include "convert/scan_model.h"
#include "core/host.h"

namespace orbenal::convert {

// Reads one mzML file (plain or indexed; gzip when the name ends in ".gz") into
// LScanTable in one streaming pass: each spectrum of the spectrum list fills the next
// slot from its cvParams and those of the parameter groups it refers to, its first
// scan, precursor and selected ion, and its first m/z and intensity arrays.
// Chromatograms and everything after </mzML> (the index) are not read. Logs
// "Loading MZML file", then "File: ", "Lines: ", "Scans: " and "all done". Throws an
// Error naming the file and, where one is open, the line and the spectrum's id.
void LoadMZML(ConverterState& state, const std::string& path, Host& host);

// The digits of the scan number an mzML spectrum id gives: those after the first of
// the keys "scan=", "scanId=", "spectrum=", "index=" (tried in that order) that stands
// as a key of the id (at its start or after a blank) with a digit after it; empty when
// there is none.
std::string_view scanNumberDigits(std::string_view id);

}  // namespace orbenal::convert
