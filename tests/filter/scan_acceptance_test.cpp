/*
 * Tests FilterExportScans, which sets ExportScan on each scan of the scan table and logs a status
 * line, then one line for each failed test. goodScan sits at the default limits. Each case in the
 * table changes one field or setting and records whether the scan is still exported and which
 * lines follow the status line. Separate tests cover MS scans, the status line itself, and a scan
 * with no data at all.
 */
#include "filter/scan_acceptance.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/test_support.h"

namespace orbenal::filter {
namespace {

using test::RecordingHost;
using Lines = std::vector<std::string>;

// An MS/MS scan that passes every default test.
GTScan goodScan() {
  // ExportPeakCounter, ScanAverageIntensity, FPrecursorIntensity and MSMSBasePeakIntensity sit at
  // their default minimums, as the failing cases show by going one step below.
  GTScan scan;
  scan.title = "TITLE=x";
  scan.numcharge = 2;
  scan.precursormass = 1000;
  scan.ExportPeakCounter = 10;
  scan.ScanAverageIntensity = 1000;
  scan.FPrecursorIntensity = 10000;
  scan.MSMSBasePeakIntensity = 10000;
  return scan;
}

struct Outcome {
  bool exported;
  Lines lines;  // after the status line
};

Outcome accept(const GTScan& scan, const FilterSettings& settings = {}) {
  FilterState state;
  state.ScanTable.push_back(scan);
  RecordingHost host;
  FilterExportScans(state, settings, host);
  // Every call writes the status line first, so it is dropped before comparing; the single scan
  // has index 0, which each message names.
  return {state.ScanTable[0].ExportScan, Lines(host.lines.begin() + 1, host.lines.end())};
}

TEST(FilterExportScans, EachTestRejectsOnlyBeyondItsLimit) {
  struct Case {
    const char* name;
    std::function<void(GTScan&, FilterSettings&)> change;
    bool exported;
    Lines lines;
  };
  const Case cases[] = {
      {"every value at its limit passes", [](GTScan&, FilterSettings&) {}, true, {}},
      {"empty title",
       [](GTScan& s, FilterSettings&) { s.title.clear(); },
       false,
       {"scan 0 rejected on account of title"}},
      {"no charge",
       [](GTScan& s, FilterSettings&) { s.numcharge = 0; },
       false,
       {"Note: scan 0 carries no charge information"}},
      {"no charge and a minimum charge: one line",
       [](GTScan& s, FilterSettings& f) {
         s.numcharge = 0;
         // Without a charge only the no-charge note is logged; the minimum-charge test adds no
         // second line.
         f.EminCharge = "1";
       },
       false,
       {"Note: scan 0 carries no charge information"}},
      {"charge 3 not allowed",
       [](GTScan& s, FilterSettings& f) {
         s.numcharge = 3;
         f.CbZ3 = false;
       },
       false,
       {"scan 0 rejected on account of Z3"}},
      {"charge 6 not allowed",
       [](GTScan& s, FilterSettings& f) {
         s.numcharge = 6;
         // The Z5 box covers charge 6 as well, and the rejection names Z5.
         f.CbZ5 = false;
       },
       false,
       {"scan 0 rejected on account of Z5"}},
      {"charge 10 above the maximum",
       [](GTScan& s, FilterSettings&) { s.numcharge = 10; },
       false,
       {"Note: scan 0 is rejected on account of high charge : +10"}},
      {"charge 9 at the maximum", [](GTScan& s, FilterSettings&) { s.numcharge = 9; }, true, {}},
      {"no maximum: charge 12 passes",
       [](GTScan& s, FilterSettings& f) {
         s.numcharge = 12;
         // Without the maximum, charges above 9 pass; with it, 9 passes and 10 fails.
         f.CbMaxCharge = false;
       },
       true,
       {}},
      {"negative charge below the minimum",
       [](GTScan& s, FilterSettings& f) {
         s.numcharge = -2;
         // A negative charge is printed after a plus sign, giving +-2.
         f.EminCharge = "1";
       },
       false,
       {"Note: scan 0 is rejected on account of LOW charge : +-2"}},
      {"dynamic peak minimum of 1549.5 Da is 15",
       [](GTScan& s, FilterSettings&) {
         // The case names give the dynamic minimum: 15 peaks at 1549.5 Da and 21 at 2150.5 Da,
         // where mass/100 is 15.495 and 21.505; 1000 Da needs 10. Peak-count failures log nothing.
         s.precursormass = 1549.5f;
         s.ExportPeakCounter = 14;
       },
       false,
       {}},
      {"dynamic peak minimum of 2150.5 Da is 21",
       [](GTScan& s, FilterSettings&) {
         s.precursormass = 2150.5f;
         s.ExportPeakCounter = 21;
       },
       true,
       {}},
      {"fixed peak minimum 5 still demands 10",
       [](GTScan& s, FilterSettings& f) {
         // A fixed minimum below 10 is raised to 10, so 9 peaks still fail; a fixed 12 rejects 11.
         f.RbDynamicMin = false;
         f.RbFixedMin = true;
         f.EminPeaks = "5";
         s.ExportPeakCounter = 9;
       },
       false,
       {}},
      {"fixed peak minimum 12",
       [](GTScan& s, FilterSettings& f) {
         f.RbDynamicMin = false;
         f.RbFixedMin = true;
         f.EminPeaks = "12";
         s.ExportPeakCounter = 11;
       },
       false,
       {}},
      {"low average intensity",
       [](GTScan& s, FilterSettings&) { s.ScanAverageIntensity = 999.9f; },
       false,
       {"scan 0 rejected on account of low intensity"}},
      {"low precursor mass",
       [](GTScan& s, FilterSettings& f) {
         f.EminPrecursorMAss = "1000.5";
         s.precursormass = 999.9f;
       },
       false,
       {"scan 0 rejected on account of low precursor"}},
      {"low precursor intensity, when asked",
       [](GTScan& s, FilterSettings& f) {
         f.CbPIntensity = true;
         // Precursor intensity is tested only when CbPIntensity is set; without it even 0 passes.
         s.FPrecursorIntensity = 9999;
       },
       false,
       {"scan 0 rejected on account of low P intensity"}},
      {"low precursor intensity, not asked",
       [](GTScan& s, FilterSettings&) { s.FPrecursorIntensity = 0; },
       true,
       {}},
      {"refused by the peak list",
       [](GTScan& s, FilterSettings&) { s.ScanRejected = true; },
       false,
       {}},
      {"weak base peak",
       [](GTScan& s, FilterSettings&) { s.MSMSBasePeakIntensity = 9999; },
       false,
       {"scan 0 rejected on account of low base peak intensity of: 9999"}},
      {"weak base peak, no minimum",
       [](GTScan& s, FilterSettings& f) {
         s.MSMSBasePeakIntensity = 0;
         // Clearing CbMinPBInt turns off the base peak test, so a base peak of 0 passes.
         f.CbMinPBInt = false;
       },
       true,
       {}},
      {"four failures, four lines",
       [](GTScan& s, FilterSettings&) {
         // Four tests fail together and each logs its own line, in the order title, charge,
         // intensity, precursor.
         s.title.clear();
         s.numcharge = 0;
         s.ScanAverageIntensity = 0;
         s.precursormass = 0;
       },
       false,
       {"scan 0 rejected on account of title", "Note: scan 0 carries no charge information",
        "scan 0 rejected on account of low intensity",
        "scan 0 rejected on account of low precursor"}},
      {"no scan filtering exports the weak",
       [](GTScan& s, FilterSettings& f) {
         // No scan filtering exports even an empty GTScan that the peak list refused.
         f.CbNoScanFiltering = true;
         s = GTScan{};
         s.ScanRejected = true;
       },
       true,
       {}},
      {"level 0: only the peak list counts",
       [](GTScan& s, FilterSettings&) {
         s = GTScan{};
         // An empty scan at level 0 is exported without any line.
         s.MSlevel = 0;
       },
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GTScan scan = goodScan();
    FilterSettings settings;
    c.change(scan, settings);
    const Outcome outcome = accept(scan, settings);
    EXPECT_EQ(outcome.exported, c.exported);
    EXPECT_EQ(outcome.lines, c.lines);
  }
}

TEST(FilterExportScans, MsScansNeedIncludeMsLevelData) {
  GTScan ms;
  ms.MSlevel = 1;
  // A level-1 scan with no data is exported by default; clearing CbExportMS rejects it, and no
  // scan filtering does not override that.
  EXPECT_TRUE(accept(ms).exported);
  FilterSettings settings;
  settings.CbExportMS = false;
  EXPECT_FALSE(accept(ms, settings).exported);
  settings.CbNoScanFiltering = true;
  EXPECT_FALSE(accept(ms, settings).exported);
}

TEST(FilterExportScans, StatusLineNamesTheBasePeakMinimum) {
  FilterState state;
  RecordingHost host;
  FilterSettings settings;
  // With an empty scan table each call writes only its status line, which shows 0 when the base
  // peak test is off and a different sentence when filtering is off.
  FilterExportScans(state, settings, host);
  settings.CbMinPBInt = false;
  FilterExportScans(state, settings, host);
  settings.CbNoScanFiltering = true;
  FilterExportScans(state, settings, host);
  EXPECT_EQ(host.lines, (Lines{"Status: Each scan must have a base peak of minimum: 10000",
                               "Status: Each scan must have a base peak of minimum: 0",
                               "Status: All scans will be included for export"}));
}

TEST(FilterExportScans, AScanWithoutAnythingLogsFiveLines) {
  // A default GTScan fails five tests, each with its own line; the last quotes its base peak of 0.
  const Outcome outcome = accept(GTScan{});
  EXPECT_FALSE(outcome.exported);
  EXPECT_EQ(outcome.lines, (Lines{"scan 0 rejected on account of title",
                                  "Note: scan 0 carries no charge information",
                                  "scan 0 rejected on account of low intensity",
                                  "scan 0 rejected on account of low precursor",
                                  "scan 0 rejected on account of low base peak intensity of: 0"}));
}

}  // namespace
}  // namespace orbenal::filter
