#include "convert/conversion_run.h"

#include "convert/converted_writer.h"
#include "convert/mzxml_reader.h"
#include "convert/post_processing.h"
#include "filter/file_selection.h"

namespace orbenal::convert {

const char* const kConverterIntroduction[12] = {
    "This Feature converts a list of MZXML files into their de-coded MGX file format.",
    "",
    "This is a direct value-to-value conversion, which means that",
    "",
    "NO filtering takes place !!",
    "",
    "If you want to filter your MGX file, you must do so in a separate step after",
    "the conversion.",
    "",
    "Just as you would use MGF filter to clean up your standard MGF files.",
    "",
    ""};

std::optional<std::string> setConverterOption(ConverterSettings& settings, std::string_view name,
                                              std::string_view value) {
  bool* flag = name == "CbAutoCorrect"       ? &settings.CbAutoCorrect
               : name == "RemoveSingletons1" ? &settings.RemoveSingletons1
                                             : nullptr;
  if (flag == nullptr) {
    return "unknown option '" + std::string(name) +
           "'; known options: CbAutoCorrect RemoveSingletons1";
  }
  if (value == "1" || value == "true") {
    *flag = true;
  } else if (value == "0" || value == "false") {
    *flag = false;
  } else {
    return "option " + std::string(name) + " takes 0, 1, true or false, not '" +
           std::string(value) + "'";
  }
  return std::nullopt;
}

void BatchConvert(ConverterState& state, const ConverterSettings& settings,
                  const std::vector<std::string>& files, Host& host) {
  host.log("batch processing: ");
  for (size_t i = 0; i < files.size(); ++i) {
    if (state.FlagABort) break;
    const std::string& path = files[i];
    host.log(std::to_string(i) + " : " + path);
    state.LScanTable.clear();
    state.LScanIndex = 0;
    const std::string extension = filter::lowerExtension(path);
    host.log("Loading file: " + path);
    if (extension != ".mzxml") {
      host.messageBox("file type: " + extension + " is not yet supported.");
      continue;
    }
    LoadMZXML(state, path, host);
    host.log("Status: All done!");
    host.progress(0, 0);
    RemoveZeroValues(state, host);
    host.log("Computing Relative precursor intensity");
    ComputeRelPrecInt(state, host);
    host.log("Computing relative peak intensity");
    ComputeRelPeakIntensity(state, host);
    if (settings.CbAutoCorrect) {
      host.log("Correcting isotopes");
      IsotopeCorrection(state, host);
    }
    host.log("Saving file");
    BatchSave(state, path, host);
  }
  host.log("All done");
}

void Button2Click(ConverterState& state, const ConverterSettings& settings,
                  const std::vector<std::string>& files, Host& host) {
  state.FlagABort = false;
  for (const std::string& file : files) host.log(file);
  BatchConvert(state, settings, files, host);
  host.messageBox("All done !");
}

}  // namespace orbenal::convert
