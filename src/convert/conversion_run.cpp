/*
 * Drives the converter over a list of files: each is loaded by a reader chosen from its extension,
 * reworked by a fixed series of passes and written as an MGX file beside it or in the output
 * folder. BatchConvert hands the work per file to core::runInListOrder; in a parallel run each
 * file gets a ConverterState of its own, while a serial run reuses the caller's state and clears
 * it for each file. A file's outcome, or under keepGoing its error, goes to the host's fileDone.
 * Button2Click wraps a batch with the abort flag reset and a closing message.
 */
#include "convert/conversion_run.h"

#include <filesystem>

#include "convert/converted_writer.h"
#include "convert/mzml_reader.h"
#include "convert/mzxml_reader.h"
#include "convert/post_processing.h"
#include "core/error.h"
#include "core/file_names.h"
#include "core/parallel_runner.h"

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

// Names are matched exactly, letter case included; an unknown name, or a value other than 0, 1,
// true or false, leaves settings untouched and returns the reason.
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

namespace {

using Loader = void (*)(ConverterState&, const std::string&, Host&);

// Reads (with load), reworks and writes one file; returns what it came to.
FileResult convertFile(ConverterState& table, const ConverterSettings& settings,
                       const std::string& path, Loader load, const BatchOptions& batch,
                       Host& fileHost) {
  // The passes run in this order on one table: load fills it, and each later pass works on what
  // the earlier ones left.
  load(table, path, fileHost);
  fileHost.log("Status: All done!");
  fileHost.progress(0, 0);
  RemoveZeroValues(table, fileHost);
  fileHost.log("Computing Relative precursor intensity");
  ComputeRelPrecInt(table, fileHost);
  fileHost.log("Computing relative peak intensity");
  ComputeRelPeakIntensity(table, fileHost);
  if (settings.CbAutoCorrect) {
    fileHost.log("Correcting isotopes");
    IsotopeCorrection(table, fileHost);
  }
  fileHost.log("Saving file");
  // The writer appends ".MGX" to the name it is given; x.mzML.gz is named as x.mzML.
  const std::string name = core::withoutGzipSuffix(path);
  // Example: x.mzML.gz with the output folder out gives the stem out/x.mzML, which is written as
  // out/x.mzML.MGX.
  const std::string stem =
      batch.outputFolder.empty()
          ? name
          : (std::filesystem::path(batch.outputFolder) / std::filesystem::path(name).filename())
                .string();
  BatchSave(table, stem, fileHost);
  FileResult result;
  result.input = path;
  result.output = stem + ".MGX";
  // Slot 0 holds no scan, so counting starts at 1; a scan counts as written only with an MS level
  // above 0, the same test BatchSave uses to skip scans.
  for (size_t s = 1; s < table.LScanTable.size(); ++s) {
    ++result.scansRead;
    result.scansWritten += table.LScanTable[s].MSLevel > 0;
  }
  return result;
}

}  // namespace

void BatchConvert(ConverterState& state, const ConverterSettings& settings,
                  const std::vector<std::string>& files, Host& host, int jobs,
                  const BatchOptions& batch) {
  host.log("batch processing: ");
  // With one file or one job, no table of its own is made, and the caller's state is used.
  const bool parallel = jobs > 1 && files.size() > 1;
  const auto stopBefore = [&](size_t, Host&) { return state.FlagABort.load(); };
  const auto convertListed = [&](size_t i, Host& fileHost) {
    ConverterState own;
    // In a parallel run each file fills a table that lives only for this call, so files converted
    // at once never share scans.
    ConverterState& table = parallel ? own : state;
    const std::string& path = files[i];
    fileHost.log(std::to_string(i) + " : " + path);
    // The table is emptied before each file, so a reused table never carries scans of the file
    // before.
    table.LScanTable.clear();
    table.LScanIndex = 0;
    // A gzip file is read as what it holds: x.mzML.gz as x.mzML.
    const std::string extension = core::lowerExtension(core::withoutGzipSuffix(path));
    fileHost.log("Loading file: " + path);
    const Loader load = extension == ".mzxml"  ? LoadMZXML
                        : extension == ".mzml" ? LoadMZML
                                               : nullptr;
    // An unsupported file only gets a message and no fileDone, so it has no result and no summary
    // line.
    if (load == nullptr) {
      fileHost.messageBox("file type: " + extension + " is not yet supported.");
      return;
    }
    FileResult result;
    try {
      result = convertFile(table, settings, path, load, batch, fileHost);
    } catch (const Error& e) {
      if (!batch.keepGoing) throw;
      fileHost.log(std::string("Error: ") + e.what());
      // Under keepGoing the failed file's result holds only its path and message, its counts
      // staying at zero.
      result.input = path;
      result.error = e.what();
    }
    fileHost.fileDone(result);
  };
  core::runInListOrder(files.size(), jobs, host, stopBefore, convertListed);
  host.log("All done");
}

void Button2Click(ConverterState& state, const ConverterSettings& settings,
                  const std::vector<std::string>& files, Host& host, int jobs,
                  const BatchOptions& batch) {
  // Clears the abort flag that stopBefore reports, so an abort set during an earlier batch does
  // not carry into this one.
  state.FlagABort = false;
  for (const std::string& file : files) host.log(file);
  BatchConvert(state, settings, files, host, jobs, batch);
  host.messageBox("All done !");
}

}  // namespace orbenal::convert
