/*
 * Checks the MGF repair and merge commands against exact file contents and the lines logged to a
 * `RecordingHost`. The host also supplies the answers to save prompts, and `TempDir` gives each
 * test its own scratch folder. Repair keeps every line that `isDamagedPeakLine` does not flag and
 * writes the result under the chosen name. Merge joins the listed files into `Merged.txt` with
 * CRLF line ends, counts files it cannot read and reports a failed write instead of throwing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/error.h"
#include "mgf/merge.h"
#include "mgf/repair.h"
#include "support/test_support.h"

namespace orbenal::mgf {
namespace {

using test::RecordingHost;
using test::TempDir;
using Lines = std::vector<std::string>;

TEST(FileRepair, DropsOnlyDamagedPeakLines) {
  struct Case {
    const char* line;
    bool dropped;
  };
  // A two-field line is dropped when either field reads as zero, even if the other is no number
  // ("abc 0"). Three fields, hex zero, key lines and markers are kept.
  const Case cases[] = {
      {"0.0 0.0", true},
      {"0 0", true},
      {"445.2 0.0", true},
      {"0.000 1200", true},
      {"445.2\t0", true},
      {"abc 0", true},
      {"  0 5", true},
      {"100.05 2000", false},
      {"PEPMASS=400.05 1000", false},
      {"<SCANCOUNT>5", false},
      {"abc def", false},
      {"BEGIN IONS", false},
      {"END IONS", false},
      {"", false},
      {"100 200 0", false},
      {"0x0 1", false},
      {"-0 1", true},
  };
  // Streaming the line names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(isDamagedPeakLine(c.line), c.dropped) << c.line;
}

TEST(FileRepair, WritesTheKeptLinesUnderTheChosenName) {
  TempDir dir;
  std::string text = "BEGIN IONS\r\nPEPMASS=400.05 1000\r\n200.1 300\r\n0.0 0.0\r\nEND IONS\r\n";
  // 5 CRLF lines plus 9995 LF lines make exactly 10000 lines, which produces the "Line: 10000"
  // progress status below.
  for (int i = 0; i < 9995; ++i) text += "1 2\n";
  const std::string path = dir.write("a.mgf", text);
  FilterState state;
  RecordingHost host;
  // One answer per `.mgf` input, in order. "fixed" gets ".MGF" appended, the empty answer writes
  // no file, and "kept.mgf" already ends in ".mgf". "notes.txt" adds no log lines, so only three
  // files are checked.
  host.saveAnswers = {dir.file("fixed"), "", dir.file("kept.mgf")};
  BFileRepairClick(state, {path, path, path, dir.file("notes.txt")}, host);
  const std::string kept = test::readFile(dir.file("fixed.MGF"));
  // The first 57 characters are 12 + 21 + 11 + 10 for the four kept CRLF lines plus 3 for "1 2".
  // The damaged "0.0 0.0" line is gone, and the CRLF endings survive unchanged.
  EXPECT_EQ(kept.substr(0, 57),
            "BEGIN IONS\r\nPEPMASS=400.05 1000\r\n200.1 300\r\nEND IONS\r\n1 2");
  EXPECT_EQ(test::readFile(dir.file("kept.mgf")), kept);  // ".mgf" in any case: nothing appended
  EXPECT_FALSE(std::filesystem::exists(dir.file(".MGF")));
  // Each checked file logs these four lines, starting with a flush.
  const Lines oneFile = {"Now: Flushing between files",
                         "Status: Checking and repairing file: " + path,
                         "Status: Checking / repairing! Line: 10000", "Status: File checked. "};
  Lines expected = oneFile;
  expected.insert(expected.end(), oneFile.begin(), oneFile.end());
  expected.insert(expected.end(), oneFile.begin(), oneFile.end());
  expected.insert(expected.end(), {"Now: Flushing between files",
                                   "Status: All files checked and attempted repaired"});
  EXPECT_EQ(host.lines, expected);
}

TEST(FileRepair, FailuresEndTheCommandAndLeaveNoPartialFile) {
  TempDir dir;
  FilterState state;
  RecordingHost host;
  // A missing input throws rather than being skipped.
  EXPECT_THROW(BFileRepairClick(state, {dir.file("missing.mgf")}, host), Error);
  const std::string path = dir.write("a.mgf", "1 2\n");
  // A directory already at the target name makes the write fail.
  std::filesystem::create_directory(dir.file("taken.MGF"));
  host.saveAnswers = {dir.file("taken")};
  EXPECT_THROW(BFileRepairClick(state, {path}, host), Error);
  // Only a.mgf and taken.MGF remain in the folder, so the failed write left nothing behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(MergeFiles, ConcatenatesInListOrderBesideTheLastFile) {
  TempDir one;
  TempDir two;
  const std::string a = one.write("a.mgf", "1\r\n2\r\n3");
  // b starts with a UTF-8 byte order mark and uses LF, while a uses CRLF and has no final newline.
  // The merged text below normalises both.
  const std::string b = two.write("b.mgx",
                                  "\xEF\xBB\xBF"
                                  "4\n5\n6\n7\n8\n");
  RecordingHost host;
  // The missing middle file is logged and counted as unreadable but does not fail the merge. The
  // output lands in the folder of the last file, b.
  const MergeOutcome outcome = Button8Click({a, one.file("missing.mgf"), b}, host);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.unreadable, 1u);
  const std::string merged = two.file("Merged.txt");
  EXPECT_EQ(test::readFile(merged), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
  EXPECT_EQ(host.lines,
            (Lines{"Loading file : " + a, "Loading file : " + one.file("missing.mgf"),
                   "Error: could not read " + one.file("missing.mgf"), "Loading file : " + b,
                   "Saved merged file to: " + merged, "[message] Done!"}));
}

// Compressed inputs are repaired and merged as the text they hold.
TEST(RepairAndMerge, ReadGzipInputsAsTheirText) {
  TempDir dir;
  const std::string text = "BEGIN IONS\r\n200.1 300\r\n0 5\r\nEND IONS\r\n";
  // The repaired copy drops "0 5". The merge copies the text unrepaired and adds CRLF after the
  // final "x".
  const std::string packed = dir.write("a.mgf.gz", test::gzipped(text, 2));
  FilterState state;
  RecordingHost host;
  host.saveAnswers = {dir.file("fixed")};
  BFileRepairClick(state, {packed}, host);
  EXPECT_EQ(test::readFile(dir.file("fixed.MGF")), "BEGIN IONS\r\n200.1 300\r\nEND IONS\r\n");
  EXPECT_EQ(Button8Click({packed, dir.write("b.mgx", "x")}, host).failure, "");
  EXPECT_EQ(test::readFile(dir.file("Merged.txt")), text + "x\r\n");
}

TEST(MergeFiles, AFailedWriteIsReportedNotSaved) {
  TempDir dir;
  const std::string a = dir.write("a.mgf", "1\n");
  // A directory named Merged.txt blocks the merged output, so the write fails after the one file
  // loads.
  std::filesystem::create_directory(dir.file("Merged.txt"));
  RecordingHost host;
  EXPECT_NE(Button8Click({a}, host).failure, "");
  ASSERT_EQ(host.lines.size(), 3u);
  EXPECT_EQ(host.lines[1].rfind("something wrong: Cannot write file: ", 0), 0u) << host.lines[1];
  EXPECT_EQ(host.lines[2].rfind("[message] Merge failed: Cannot write file: ", 0), 0u)
      << host.lines[2];
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Merged.txt")));
}

TEST(MergeFiles, NothingReadWritesNothingAndKeepsAnEarlierMergedFile) {
  TempDir dir;
  const std::string earlier = dir.write("Merged.txt", "kept\r\n");
  const auto previous = std::filesystem::current_path();
  // With the working folder set to dir, any output written relative to it would land where the
  // last check looks.
  std::filesystem::current_path(dir.path());
  struct Case {
    std::vector<std::string> files;
    Lines lines;
    size_t unreadable;
  };
  const std::string missing = dir.file("nosuch.mgf");
  const Case cases[] = {
      {{}, {"Error: nothing to merge", "[message] Merge failed: nothing to merge"}, 0},
      {{missing},
       {"Loading file : " + missing, "Error: could not read " + missing, "Error: nothing to merge",
        "[message] Merge failed: nothing to merge"},
       1},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    const MergeOutcome outcome = Button8Click(c.files, host);
    EXPECT_EQ(outcome.failure, "nothing to merge");
    EXPECT_EQ(outcome.unreadable, c.unreadable);
    EXPECT_EQ(host.lines, c.lines);
  }
  std::filesystem::current_path(previous);
  EXPECT_EQ(test::readFile(earlier), "kept\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("Merged.TXT")));
}

}  // namespace
}  // namespace orbenal::mgf
