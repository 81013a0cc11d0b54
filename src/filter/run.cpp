/*
 * Runs the filtering over a list of files. DoFormat hands core::runInListOrder two callbacks:
 * stopBefore, which flushes between files and reports an abort request, and filterListed, which
 * filters one file by its index. filterListed calls filterFile, which loads the file, derives
 * intensities, base peaks and ion counts, runs the peak-selection steps the options choose,
 * applies the peak list, decides the exported scans, renumbers and links them, and writes the
 * result. With several jobs each file gets a fresh FilterState and its own copy of the peak list;
 * otherwise every file reuses the caller's state and list.
 */
#include "filter/run.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/error.h"
#include "core/file_names.h"
#include "core/parallel_runner.h"
#include "filter/ms_selection.h"
#include "filter/peak_selection.h"
#include "filter/scan_acceptance.h"
#include "filter/statistics.h"
#include "lists/apply.h"
#include "mgf/reader.h"
#include "mgf/writer.h"

namespace orbenal::filter {
namespace {

// Makes the path absolute, then folds "." and ".." textually without asking the file system, so
// "x/../in.mgf" run from /data becomes "/data/in.mgf" and equals the absolute spelling.
std::string normalisedPath(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

// Every step of one file, in order, each under its option; returns what it came to.
FileResult filterFile(FilterState& state, const FilterSettings& settings,
                      lists::PeakListState& list, const std::string& path,
                      const std::set<std::string>& inputs, const BatchOptions& batch, Host& host,
                      int threads) {
  mgf::LoadMGX(state, path, host, threads);
  RecreateIntensities(state, host);
  CalculateAverageIntensity(state, host);
  FindBasePeak(state);
  RemoveZeroValues(state, host);
  CalculateEventXIC(state, host);
  if (settings.CbForceCharge) ForceCharge(state, settings, host);
  // The MS-level steps run only when MS scans are exported as MGX; RbMsAll excludes the other two,
  // while RbMSMax and RbMSIntensity can both run, sort first.
  const bool msSteps = settings.CbExportMS && settings.RbMGX;
  if (msSteps && settings.RbMsAll) AcceptAllMSpeaks(state);
  if (msSteps && !settings.RbMsAll && settings.RbMSMax) DoSortMS(state, settings, host);
  if (msSteps && !settings.RbMsAll && settings.RbMSIntensity) CropMSpeaks(state, settings, host);
  if (settings.RbCropPeaks || settings.RbDynamic) DoSortMSMS(state, settings, host);
  if (settings.RbAllPeaks) KeepAllMSMSPeaks(state);
  if (settings.RbIntensePeaks) SelectByIntensity(state, settings, host);
  if (settings.CBLowPass) AllowLowPAss(state, settings, host);
  // With both scan-level rules off, every slot gets KeepPeak back, including those
  // RemoveZeroValues or SelectByIntensity cleared.
  if (settings.RbNoScanLevelInclusion && settings.RbNoScanLevelExclusion) {
    for (const GTScan& scan : state.ScanTable) AcceptAllPeaks(state, scan);
  } else {
    lists::InExcludePeaks(state, settings, list, host);
  }
  // Must come before FilterExportScans, whose peak minimum reads ExportPeakCounter.
  CountExportPeaks(state, host);
  const RejectionTally tally = FilterExportScans(state, settings, host);
  RenumberExportScans(state);
  LinkParentScans(state, host);
  if (settings.CbParentScanOnly) SelectOnlyPArents(state, host);

  FileResult result;
  result.input = path;
  result.scansRead = static_cast<int64_t>(state.ScanTable.size());
  result.scansTested = tally.tested;
  // Only tests that refused at least one scan are listed, in the enum's order.
  for (size_t test = 0; test < kRejectionKinds; ++test) {
    if (tally.refused[test] > 0) {
      result.rejections.emplace_back(rejectionReason(static_cast<Rejection>(test)),
                                     tally.refused[test]);
    }
  }
  // Comparing normalised paths catches an output that would overwrite an input spelt differently;
  // such a file returns without an output name.
  const std::string output = outputName(path, settings, batch.outputFolder);
  if (inputs.count(normalisedPath(output)) > 0) {
    host.log("Error: output " + output + " is one of the input files; not written");
    return result;
  }
  mgf::SaveMGX(state, settings, output, host, threads);
  result.output = output;
  for (const GTScan& scan : state.ScanTable) {
    // MS1 scans count as written only in MGX mode; the bool adds 0 or 1.
    result.scansWritten += (scan.MSlevel > 1 || settings.RbMGX) && scan.ExportScan;
  }
  return result;
}

}  // namespace

// Example: "/d/run.mgf.gz" with RbCropPeaks and EMaxPeaks "50", no folder given, MGF mode, gives
// "/d/50_run.mgf.MGF"; the extension is appended, not swapped. RbIntensePeaks overrides
// RbCropPeaks when both are set, and a path without "/" yields a relative name.
std::string outputName(const std::string& input, const FilterSettings& settings,
                       const std::string& outputFolder) {
  const std::string inputPath = core::withoutGzipSuffix(input);
  const size_t slash = inputPath.rfind('/');
  std::string folder = slash == std::string::npos ? "" : inputPath.substr(0, slash + 1);
  if (!outputFolder.empty()) folder = outputFolder + (outputFolder.back() == '/' ? "" : "/");
  const std::string name = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
  std::string prefix = "Dynamic";
  if (settings.RbCropPeaks) prefix = settings.EMaxPeaks;
  if (settings.RbIntensePeaks) prefix = settings.EIntensityCutoff + "%";
  return folder + prefix + "_" + name + (settings.RbMGX ? ".MGX" : ".MGF");
}

void DoFormat(FilterState& state, const FilterSettings& settings, lists::PeakListState& list,
              const std::vector<std::string>& files, Host& host, int jobs,
              const BatchOptions& batch) {
  if (files.empty()) {
    host.messageBox("Hint: You have not selected any files to format");
    return;
  }
  // Activated once here, before any file, so every copy made for a parallel file starts from the
  // activated list.
  lists::ActivateInclusionExclusion(list);
  std::set<std::string> inputs;
  for (const std::string& file : files) inputs.insert(normalisedPath(file));
  // Several jobs: each file gets a table and a copy of the list of its own.
  const bool parallel = jobs > 1 && files.size() > 1;
  // Threads that no file would use read and write each file in parts instead.
  const int filesAtOnce = parallel ? static_cast<int>(std::min<size_t>(jobs, files.size())) : 1;
  // Example: 8 jobs and 3 files give 3 files at once and 2 threads each; a jobs value of 0 still
  // gives 1.
  const int threadsPerFile = std::max(1, jobs / filesAtOnce);
  std::atomic<bool> aborted{false};
  // In parallel the flush works on a throwaway state so files under way keep the shared one;
  // exchange(false) reads and clears the request together, so one request stops the run once.
  const auto stopBefore = [&](size_t, Host& fileHost) {
    FilterState unused;
    FlushBetweenFiles(parallel ? unused : state, fileHost);
    if (!state.AbortRequested.exchange(false)) return false;
    fileHost.log("Aborting conversion per request");
    aborted = true;
    return true;
  };
  const auto filterListed = [&](size_t i, Host& fileHost) {
    FilterState ownState;
    // Copied only in parallel; one file at a time uses the shared list directly, so this copy
    // stays empty.
    lists::PeakListState ownList = parallel ? list : lists::PeakListState{};
    const std::string& path = files[i];
    FileResult result;
    try {
      result = filterFile(parallel ? ownState : state, settings, parallel ? ownList : list, path,
                          inputs, batch, fileHost, threadsPerFile);
    } catch (const Error& e) {
      const Error placed = e.hasPlace() ? e : Error(e.message(), SourcePlace{path, 0});
      // Without keepGoing the error leaves the callback; otherwise it is logged and stored, so
      // fileDone still receives a result for the file.
      if (!batch.keepGoing) throw placed;
      fileHost.log(std::string("Error: ") + placed.what());
      result.input = path;
      result.error = placed.what();
    }
    fileHost.fileDone(result);
  };
  core::runInListOrder(files.size(), jobs, host, stopBefore, filterListed);
  if (parallel && !(settings.RbNoScanLevelInclusion && settings.RbNoScanLevelExclusion)) {
    lists::refreshSelectedFromTicks(list);  // as the last file's application left it
  }
  // An aborted run skips the final flush and the completion message.
  if (aborted) return;
  FlushBetweenFiles(state, host);
  host.messageBox("formatting done!");
}

void runFromStart(FilterState& state, const FilterSettings& settings, lists::PeakListState& list,
                  const std::vector<std::string>& files, Host& host, int jobs,
                  const BatchOptions& batch) {
  // Set on the caller's state before any file is read.
  state.MzTolerance = mzTolerance(settings);
  DoFormat(state, settings, list, files, host, jobs, batch);
  host.progress(0, 0);
  host.log("ALL DONE!");
}

void BStartClick(FilterState& state, const FilterSettings& settings, lists::PeakListState& list,
                 const std::vector<std::string>& files, Host& host, int jobs,
                 const BatchOptions& batch) {
  state.AbortRequested = false;
  runFromStart(state, settings, list, files, host, jobs, batch);
}

}  // namespace orbenal::filter
