#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/scan_model.h"
#include "core/host.h"

namespace orbenal::convert {

// Sets a converter option by its control name (CbAutoCorrect, RemoveSingletons1) from
// 0/1/true/false; returns the reason when the name or value is refused.
std::optional<std::string> setConverterOption(ConverterSettings& settings, std::string_view name,
                                              std::string_view value);

// The converter window's log when it opens.
extern const char* const kConverterIntroduction[12];

// Converts each mzXML and mzML file (any letter case of ".mzxml" and ".mzml", or
// either with ".gz" after it for gzip) of the batch into its name (without ".gz") +
// ".MGX": read, zero values removed, relative intensities, isotope correction when
// CbAutoCorrect is on, written. Any other file is reported ("file type: ... is not yet
// supported.") and skipped. Logs "batch processing: " first and "All done" last. With
// jobs above 1 that many files are converted at once, each with a table of its own,
// the log still in list order. Throws the Error of the first file that fails; earlier
// outputs stay. With batch.keepGoing a failing file is logged as "Error: " + its message
// and the batch goes on; each converted file's result reaches host.fileDone.
void BatchConvert(ConverterState& state, const ConverterSettings& settings,
                  const std::vector<std::string>& files, Host& host, int jobs = 1,
                  const BatchOptions& batch = {});

// "Select and Convert MZXML files ": logs the chosen files, converts them and shows
// "All done !".
void Button2Click(ConverterState& state, const ConverterSettings& settings,
                  const std::vector<std::string>& files, Host& host, int jobs = 1,
                  const BatchOptions& batch = {});

}  // namespace orbenal::convert
