/*
 * Tests summaryLine and zeroScanWarning on FileResult values built by hand. The summary line
 * reports scans read and written and the output path, and a path under the current folder is shown
 * by its bare name. The warning is given when no scan was written. Its reason depends on the
 * number of scans read and tested, and on which rejection counts equal the tested count.
 */
#include "cli/summary.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orbenal::cli {
namespace {

TEST(Summary, NamesInputAndOutputAsSeenFromTheCurrentFolder) {
  // Both paths are built under the current folder, so the expected line shows bare names. The
  // second half uses an outside path, which stays absolute.
  const std::string here = std::filesystem::current_path().string();
  FileResult result;
  result.input = here + "/F13.mgf";
  result.output = here + "/Dynamic_F13.mgf.MGF";
  result.scansRead = 1406;
  result.scansWritten = 614;
  EXPECT_EQ(summaryLine(result), "F13.mgf: 1406 scans read, 614 written -> Dynamic_F13.mgf.MGF");
  result.input = "/elsewhere/a.mgf";
  // An empty output replaces the arrow and output name with ", no output".
  result.output.clear();
  EXPECT_EQ(summaryLine(result), "/elsewhere/a.mgf: 1406 scans read, 614 written, no output");
  // No warning is expected, since 614 scans were written.
  EXPECT_FALSE(zeroScanWarning(result));
}

TEST(Summary, AFileWithoutAScanIsWarnedAboutWithItsReason) {
  struct Case {
    const char* name;
    int64_t read;
    int64_t tested;
    std::vector<std::pair<std::string, int64_t>> rejections;
    std::string why;
  };
  // The cases trace the reasons. 0 scans read means an empty file. Scans read with 0 tested means
  // MS scans only. Rejection counts equal to the tested count are joined with "; " in listed
  // order. When no count equals it, the largest count is named with its share, here 30 of 35.
  const Case cases[] = {
      {"an empty file", 0, 0, {}, "the file holds no scan"},
      {"MS scans only", 3, 0, {}, "no scan to write (MGF output takes MS/MS scans only)"},
      {"one test refused them all",
       5,
       5,
       {{"no TITLE line", 5}, {"charge above EMaxCharge", 1}},
       "every scan was rejected: no TITLE line"},
      {"two tests refused them all",
       4,
       4,
       {{"no TITLE line", 4}, {"base peak intensity below EMinBPint", 4}},
       "every scan was rejected: no TITLE line; base peak intensity below EMinBPint"},
      {"no test refused them all: the most frequent",
       35,
       35,
       {{"no charge (CHARGE line)", 20}, {"precursor mass below EminPrecursorMAss", 30}},
       "every scan was rejected, most often for precursor mass below EminPrecursorMAss (30 of 35)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileResult result;
    result.input = "/d/x.mgf";
    result.output = "/d/Dynamic_x.mgf.MGF";
    result.scansRead = c.read;
    result.scansTested = c.tested;
    result.rejections = c.rejections;
    // Every case expects the same "Warning: <input>: " prefix and the same "; -v shows why" tail.
    EXPECT_EQ(zeroScanWarning(result), "Warning: /d/x.mgf: " + c.why + "; -v shows why");
  }
}

}  // namespace
}  // namespace orbenal::cli
