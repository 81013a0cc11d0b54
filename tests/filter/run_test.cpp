/*
 * Runs the whole filtering driver, BStartClick, on small MGF and MGX files written into a
 * temporary directory. It then checks the log that a RecordingHost captures, the output files, and
 * the FilterState left behind. The first test pins down how outputName names outputs. The others
 * cover one file's log step by step, an empty selection, an abort between files, and an output
 * that would overwrite a listed input. They also cover errors that end the run, gzip inputs passed
 * through selectFiles, and that several jobs give exactly the output and log of one.
 */
#include "filter/run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/error.h"
#include "filter/file_selection.h"
#include "support/test_support.h"

namespace orbenal::filter {
namespace {

using test::RecordingHost;
using test::TempDir;
using Lines = std::vector<std::string>;

// One MS/MS scan that passes the default tests: charge 2, 12 strong peaks.
const char* const kGoodScan =
    "BEGIN IONS\nTITLE=good\nPEPMASS=500.5 20000\nCHARGE=2+\nRTINSECONDS=60\nSCANS=7\n"
    "200 1000\n210 2000\n220 3000\n230 4000\n240 5000\n250 6000\n260 7000\n270 8000\n"
    "280 9000\n290 10000\n300 11000\n310 12000\nEND IONS\n";

TEST(OutputName, RecordsThePeakModeAndFormat) {
  FilterSettings settings;
  // The whole input name, extension included, is kept behind a prefix for the peak mode, and the
  // format is added as a new extension; the all-peaks mode gets the same Dynamic_ prefix.
  EXPECT_EQ(outputName("/data/run1.mgf", settings), "/data/Dynamic_run1.mgf.MGF");
  settings.RbDynamic = false;
  settings.RbAllPeaks = true;
  EXPECT_EQ(outputName("/data/x.MGF", settings), "/data/Dynamic_x.MGF.MGF");
  settings.RbAllPeaks = false;
  settings.RbCropPeaks = true;
  // Cropping prefixes the typed peak count verbatim, even text that is not a number.
  settings.EMaxPeaks = "50";
  settings.RbMGF = false;
  settings.RbMGX = true;
  EXPECT_EQ(outputName("/data/run1.mgf", settings), "/data/50_run1.mgf.MGX");
  settings.EMaxPeaks = "abc";
  EXPECT_EQ(outputName("/data/run1.mgf", settings), "/data/abc_run1.mgf.MGX");
  settings.RbCropPeaks = false;
  settings.RbIntensePeaks = true;
  settings.RbMGF = true;
  settings.RbMGX = false;
  EXPECT_EQ(outputName("/data/run1.mgf", settings), "/data/100%_run1.mgf.MGF");
  // A third argument replaces the input's directory, with or without a trailing slash, and never
  // doubles the slash.
  EXPECT_EQ(outputName("/data/run1.mgf", settings, "/out"), "/out/100%_run1.mgf.MGF");
  EXPECT_EQ(outputName("run1.mgf", settings, "/out/"), "/out/100%_run1.mgf.MGF");
}

TEST(BStartClick, LogsEveryStepOfAFileInOrder) {
  TempDir dir;
  const std::string input = dir.write("x.MGF", kGoodScan);
  const std::string output = dir.file("Dynamic_x.MGF.MGF");
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  BStartClick(state, FilterSettings{}, list, {input}, host);
  // logWithoutTime puts <time> in place of the time stamp. With no MS scans in the file the
  // intensity score stays blank, and the flush after saving leaves the scan table empty.
  EXPECT_EQ(host.logWithoutTime(),
            (Lines{"Now: Flushing between files",
                   "Status: Loading a file",
                   "Read lines: 18 lines",
                   "<time> : 1 scans in toto",
                   "Done: Loading " + input,
                   "now: Checking intensities",
                   "Done: Checking intensities",
                   "Calculating average intensity",
                   "Removing zero-values",
                   "Done: Removing zero-values",
                   "Now: Calculating ion count",
                   "Info: Intensity score for this file is: ",
                   "Done: Calculating ion count",
                   "Sorting peaks on ms/ms level",
                   "now: Counting export peaks",
                   "Status: Each scan must have a base peak of minimum: 10000",
                   "Status: Checking scan number continuity",
                   "Saving file " + output,
                   "Now: Flushing between files",
                   "[message] formatting done!",
                   "ALL DONE!"}));
  // The written scan is renumbered SCANS=1, its title is rebuilt from that number, the input's
  // SCANS value 7 and the precursor, and the input TITLE line is dropped.
  EXPECT_EQ(
      test::readFile(output),
      test::joinLines({"BEGIN IONS",
                       "SCANS=1",
                       "TITLE=SCAN 1; Finnegan 7; level: 2; Precursor: 500.5Charge: CHARGE=2+",
                       "PEPMASS=500.5 20000",
                       "CHARGE=2+",
                       "RTINSECONDS=60",
                       "200 1000",
                       "210 2000",
                       "220 3000",
                       "230 4000",
                       "240 5000",
                       "250 6000",
                       "260 7000",
                       "270 8000",
                       "280 9000",
                       "290 10000",
                       "300 11000",
                       "310 12000",
                       "END IONS",
                       ""}));
  EXPECT_TRUE(state.ScanTable.empty());
}

TEST(BStartClick, AnEmptyListOnlyHints) {
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  BStartClick(state, FilterSettings{}, list, {}, host);
  EXPECT_EQ(host.lines,
            (Lines{"[message] Hint: You have not selected any files to format", "ALL DONE!"}));
}

// Presses "ABORT" while the second file is being read.
struct AbortingHost : RecordingHost {
  FilterState* state = nullptr;
  std::string trigger;
  // Setting the flag while the trigger line is being logged acts as a press at that exact point of
  // the run; state must be set before BStartClick is called.
  void log(std::string_view line) override {
    RecordingHost::log(line);
    if (line == trigger) state->AbortRequested = true;
  }
};

TEST(BStartClick, AbortStopsBeforeTheNextFile) {
  TempDir dir;
  const std::vector<std::string> files = {
      dir.write("a.mgf", kGoodScan), dir.write("b.mgf", kGoodScan), dir.write("c.mgf", kGoodScan)};
  FilterState state;
  state.AbortRequested = true;  // pressed before the start: cleared by it
  lists::PeakListState list;
  AbortingHost host;
  host.state = &state;
  host.trigger = "Done: Loading " + files[1];
  BStartClick(state, FilterSettings{}, list, files, host);
  // The last four lines show that b was still saved and flushed before the abort took effect, and
  // c was never begun.
  const Lines tail(host.lines.end() - 4, host.lines.end());
  EXPECT_EQ(tail,
            (Lines{"Saving file " + dir.file("Dynamic_b.mgf.MGF"), "Now: Flushing between files",
                   "Aborting conversion per request", "ALL DONE!"}));
  EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_b.mgf.MGF")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_c.mgf.MGF")));
  EXPECT_FALSE(state.AbortRequested);
}

TEST(BStartClick, AnOutputThatIsAnInputIsNotWritten) {
  TempDir dir;
  const std::string a = dir.write("a.mgf", kGoodScan);
  const std::string listedOutput = dir.write("Dynamic_a.mgf.MGF", "keep me");
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  // The second entry names a's output through a "/./" segment, so the check against inputs must
  // see through that spelling; the error quotes the plain path and the run still reaches ALL DONE.
  BStartClick(state, FilterSettings{}, list, {a, dir.path().string() + "/./Dynamic_a.mgf.MGF"},
              host);
  EXPECT_EQ(test::readFile(listedOutput), "keep me");
  EXPECT_NE(std::find(host.lines.begin(), host.lines.end(),
                      "Error: output " + listedOutput + " is one of the input files; not written"),
            host.lines.end());
  EXPECT_EQ(host.lines.back(), "ALL DONE!");
}

TEST(BStartClick, AnErrorEndsTheRunAndKeepsEarlierOutputs) {
  TempDir dir;
  const std::vector<std::string> files = {dir.write("a.mgf", kGoodScan),
                                          dir.write("b.mgf", "BEGIN IONS\nPEPMASS=4x5\n"),
                                          dir.write("c.mgf", kGoodScan)};
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  try {
    BStartClick(state, FilterSettings{}, list, files, host);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), files[1] + ":2: '4x5' is not a valid floating point value");
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_a.mgf.MGF")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_b.mgf.MGF")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_c.mgf.MGF")));
  EXPECT_NE(host.lines.back(), "ALL DONE!");

  // The same state and host are reused after the throw; a missing input fails with its path and
  // the system's reason.
  try {
    BStartClick(state, FilterSettings{}, list, {dir.file("missing.mgf")}, host);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              dir.file("missing.mgf") + ": Cannot open file: No such file or directory");
  }
}

TEST(BStartClick, SeveralJobsWriteAndLogAsOneJobDoes) {
  const auto runWith = [](int jobs, std::vector<std::string>& outputs) {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
      std::string text;
      // File i holds i*40+1 copies of the scan, from 1 up to 201 scans, so the files differ widely
      // in size.
      for (int s = 0; s <= i * 40; ++s) text += kGoodScan;
      files.push_back(dir.write("f" + std::to_string(i) + ".mgf", text));
    }
    // The output of f0 is itself a listed input, so it is not written and only f1 to f5 are
    // compared.
    files.push_back(dir.file("Dynamic_f0.mgf.MGF"));  // an output listed as an input
    dir.write("Dynamic_f0.mgf.MGF", "");
    FilterState state;
    lists::PeakListState list;
    list.PeakList = {{false, 240, "r", false, true, ""}};
    lists::fillGrid(list, false, 2);
    lists::Button4Click(list);
    FilterSettings settings;
    settings.RbSExclusionAny = true;
    settings.RbNoScanLevelExclusion = false;
    settings.EScanExclusionCutoff = "9";
    RecordingHost host;
    filter::BStartClick(state, settings, list, files, host, jobs);
    for (int i = 1; i < 6; ++i)
      outputs.push_back(test::readFile(dir.file("Dynamic_f" + std::to_string(i) + ".mgf.MGF")));
    // Each run has its own temporary directory, so its path is taken out of the log before the
    // runs are compared.
    return host.logWithoutTime(dir.path().string());
  };
  std::vector<std::string> one;
  std::vector<std::string> two;
  // Which of the two runs goes first is unspecified, but each has its own directory, state and
  // host.
  EXPECT_EQ(runWith(2, two), runWith(1, one));
  EXPECT_EQ(two, one);
}

// Good scans numbered 1, 2, ... up to a megabyte of text.
std::string aMegabyteOfScans() {
  std::string text;
  // Stops at the first length of at least 1 << 20 bytes.
  for (int s = 1; text.size() < (1 << 20); ++s) {
    std::string scan = kGoodScan;
    // Replacing the 7-character "SCANS=7" numbers each copy, so the scans differ and their order
    // in the output is visible.
    scan.replace(scan.find("SCANS=7"), 7, "SCANS=" + std::to_string(s));
    text += scan;
  }
  return text;
}

// One file and a thread to spare: it is read and written in parts, to the same file
// and log.
TEST(BStartClick, ASpareThreadWorksOnOneFileAsOneThreadDoes) {
  const std::string text = aMegabyteOfScans();
  const auto runWith = [&text](int jobs, std::string& output) {
    TempDir dir;
    FilterState state;
    lists::PeakListState list;
    RecordingHost host;
    filter::BStartClick(state, FilterSettings{}, list, {dir.write("one.mgf", text)}, host, jobs);
    output = test::readFile(dir.file("Dynamic_one.mgf.MGF"));
    return host.logWithoutTime(dir.path().string());
  };
  std::string one;
  std::string two;
  EXPECT_EQ(runWith(2, two), runWith(1, one));
  EXPECT_TRUE(two == one);  // too long to print
}

// x.mgf.gz is filtered as x.mgf: the same output, named after x.mgf; a .mgx.gz
// selects MGX output; a cut stream ends the run with an error naming the file.
TEST(BStartClick, GzipInputsFilterAsTheirPlainText) {
  const std::string text = aMegabyteOfScans();
  TempDir dir;
  const std::vector<std::string> chosen = {dir.write("plain.mgf", text),
                                           dir.write("packed.MGF.gz", test::gzipped(text, 4))};
  FilterSettings settings;
  RecordingHost host;
  // Both files are kept: a .gz is taken as the format its inner extension names.
  const std::vector<std::string> files = selectFiles(chosen, settings, host);
  ASSERT_EQ(files.size(), 2u);
  FilterState state;
  lists::PeakListState list;
  BStartClick(state, settings, list, files, host, 2);
  // The output of packed.MGF.gz is named without the .gz and matches the plain file's output.
  EXPECT_TRUE(test::readFile(dir.file("Dynamic_packed.MGF.MGF")) ==
              test::readFile(dir.file("Dynamic_plain.mgf.MGF")));

  // An .mgx.gz input switches settings to MGX output; a .gz with an unsupported inner extension is
  // dropped and logs an error line.
  EXPECT_EQ(selectFiles({dir.write("x.mgx.gz", "")}, settings, host).size(), 1u);
  EXPECT_TRUE(settings.RbMGX);
  EXPECT_TRUE(selectFiles({dir.write("x.txt.gz", "")}, settings, host).empty());
  EXPECT_EQ(host.lines.back(), "Error: file: " + dir.file("x.txt.gz") +
                                   " is of filetype: .txt; which is not supported");

  // The first 5000 bytes of the compressed text end mid-stream, so the run throws an error naming
  // the file and writes no output.
  const std::string cut = dir.write("cut.mgf.gz", test::gzipped(text).substr(0, 5000));
  try {
    BStartClick(state, FilterSettings{}, list, {cut}, host);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), cut + ": gzip data cut short");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_cut.mgf.MGF")));
}

TEST(BStartClick, ParentLinkErrorsNameTheFile) {
  TempDir dir;
  // The level-2 scan names parent 5 in an MGX file; the integer parse error raised while linking
  // it carries the input path.
  const std::string input = dir.write(
      "p.mgx",
      "BEGIN IONS\nMS LEVEL=1\nEND IONS\nBEGIN IONS\nMS LEVEL=2\nPARENT SCAN=5\nEND IONS\n");
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  try {
    BStartClick(state, FilterSettings{}, list, {input}, host);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), input + ": '' is not a valid integer value");
  }
}

}  // namespace
}  // namespace orbenal::filter
