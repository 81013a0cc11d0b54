#pragma once

#include <string>

#include "convert/scan_model.h"
#include "core/host.h"
#include "core/output_file.h"

namespace orbenal::convert {

// Writes the table as the input's name + ".MGX": every scan from slot 1 on, with the
// peaks above m/z 100, intensity 10 and 1 % of the scan's highest peak. Logs
// "saving file as: " + the name. Returns the file uncommitted: it appears under its name
// when the caller commits it.
[[nodiscard]] core::OutputFile BatchSave(const ConverterState& state, const std::string& inputPath,
                                         Host& host);

}  // namespace orbenal::convert
