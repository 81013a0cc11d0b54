/*
 * Checks the exact text that `SaveMGX` writes in MGF and MGX modes, that MGX files read back by
 * `LoadMGX` hold what was written, and that splitting the write over threads changes no byte.
 * `addScan` appends a scan together with its peak slots and keep/chosen flags. `smallTable` builds
 * a fixed four-scan table, and `written` saves it with given settings and returns the text.
 * `checkRoundTrip` writes, reloads and compares each field at the precision the file stores, then
 * checks that a further round trip reproduces the file.
 */
#include "mgf/writer.h"

#include <gtest/gtest.h>

#include <random>

#include "core/numbers.h"
#include "mgf/reader.h"
#include "support/test_support.h"

namespace orbenal::mgf {
namespace {

using test::RecordingHost;
using test::TempDir;

// `keep` and `hi` are copied into the slot flags `KeepPeak` and `HIPeak`.
struct Peak {
  float mz;
  float intensity;
  bool keep;
  bool hi;
};

void addScan(FilterState& state, GTScan scan, const std::vector<Peak>& peaks) {
  // The scan must be appended first, because `AddPeakSlot` is given the table's last entry.
  state.ScanTable.push_back(std::move(scan));
  GTScan& added = state.ScanTable.back();
  uint32_t k = kFirstPeakSlot;
  for (const Peak& peak : peaks) {
    AddPeakSlot(state, added, k++, peak.mz, peak.intensity);
    // `size() - 1` indexes the slot that `AddPeakSlot` just added.
    state.Slots.KeepPeak[state.Slots.size() - 1] = peak.keep;
    state.Slots.HIPeak[state.Slots.size() - 1] = peak.hi;
  }
}

// An MS scan, an MS/MS scan with a forced charge, one not exported, and an empty one.
void smallTable(FilterState& state) {
  // These values feed the MGX header, for example 6.666667 is written as "<XICSCORE>6.67".
  state.LoadedFile = {"/data/in.mgf", 6.666667f, 4, 1, 3};
  GTScan ms;
  ms.MSlevel = 1;
  ms.finnegan = "100";
  ms.polarity = "+";
  ms.IRetention = 60;
  ms.BasePeakMZ = 445.12345f;
  ms.BasePeakIntensity = 1e6f;
  ms.ScanAverageIntensity = 2.5f;
  ms.TotalIonCount = 3.5f;
  ms.ExportScan = true;
  ms.ExportScanCounter = 1;
  // Kept and chosen peaks are written, kept but unchosen peaks (500.5) are omitted, and rejected
  // peaks (600) appear only as ghost lines in MGX.
  addScan(state, ms,
          {{445.12345f, 1e6f, true, true}, {500.5f, 2000, true, false}, {600, 3000, false, false}});
  GTScan msms;
  msms.finnegan = "101";
  msms.precursorMZ = 512.27142f;
  msms.SprecursorIntensity = "15230.5";
  msms.charge = "CHARGE=2+";
  msms.ForcedZ = true;
  // A negative retention is written as "RTINSECONDS=0".
  msms.IRetention = -5;
  msms.MS1ParentAbsolute = 1;
  msms.ExportScan = true;
  msms.ExportScanCounter = 2;
  addScan(state, msms, {{100.05f, 2000.25f, true, true}, {150.5f, 300, false, true}});
  // This scan is not exported, so it is absent from every expected output and SCANS numbers skip
  // it.
  addScan(state, GTScan{}, {{200, 300, true, true}});
  GTScan empty;
  empty.ExportScan = true;
  empty.ExportScanCounter = 3;
  // A scan with no peaks is still written, with empty precursor and charge fields.
  addScan(state, empty, {});
}

std::string written(const FilterSettings& settings) {
  FilterState state;
  smallTable(state);
  TempDir dir;
  RecordingHost host;
  const std::string path = dir.file("out.MGF");
  SaveMGX(state, settings, path, host);
  // Saving logs exactly one line.
  EXPECT_EQ(host.lines, std::vector<std::string>{"Saving file " + path});
  return test::readFile(path);
}

const std::vector<std::string> kMsmsBlock = {
    "BEGIN IONS",
    "SCANS=2",
    "TITLE=SCAN 2; Finnegan 101; level: 2; Precursor: 512.2714Charge: CHARGE=2+",
    "PEPMASS=512.27142 15230.5",
    "CHARGE=2+\t(forced)",
    "RTINSECONDS=0"};

// MGF leaves out the MS scan, the MS LEVEL and POLARITY keys, and the rejected 150.5 peak.
TEST(SaveMGX, MgfHoldsTheExportedMsmsScansAndTheirChosenPeaks) {
  std::vector<std::string> expected = kMsmsBlock;
  for (const char* line : {"100.05 2000.25", "END IONS", "", "BEGIN IONS", "SCANS=3",
                           "TITLE=SCAN 3; Finnegan ; level: 2; Precursor: Charge: ", "PEPMASS=0 ",
                           "", "RTINSECONDS=0", "END IONS", ""}) {
    expected.emplace_back(line);
  }
  FilterSettings settings;
  settings.RbGhostRejected = true;  // no effect on MGF
  EXPECT_EQ(written(settings), test::joinLines(expected));
}

TEST(SaveMGX, MgxAddsHeaderKeysMsScansAndAnnotatedRejects) {
  // 2.5 and 3.5 are written as "AVERAGE INTENSITY=2" and "TIC=4", rounding halves to even. An
  // empty polarity is written as "N", and the MS/MS scan's parent comes from `MS1ParentAbsolute`.
  const std::vector<std::string> expected = {
      "<FILENAME>/data/in.mgf",
      "<SCANCOUNT>4",
      "<MSSCANS>1",
      "<MSMSSCANS>3",
      "<XICSCORE>6.67",
      "",
      "BEGIN IONS",
      "SCANS=1",
      "MS LEVEL=1",
      "POLARITY=+",
      "TITLE=SCAN 1; Finnegan 100; level: 1",
      "PEPMASS=0 0",
      "",
      "RTINSECONDS=60",
      "BASE PEAK=445.1234",
      "BASE INTENSITY=1000000",
      "AVERAGE INTENSITY=2",
      "TIC=4",
      "PARENT SCAN=0",
      "445.1234 1000000",
      "#600 3000",
      "END IONS",
      "",
      "BEGIN IONS",
      "SCANS=2",
      "MS LEVEL=2",
      "POLARITY=N",
      "TITLE=SCAN 2; Finnegan 101; level: 2; Precursor: 512.2714Charge: CHARGE=2+",
      "PEPMASS=512.27142 15230.5",
      "CHARGE=2+\t(forced)",
      "RTINSECONDS=0",
      "BASE PEAK=",
      "BASE INTENSITY=",
      "AVERAGE INTENSITY=0",
      "TIC=0",
      "PARENT SCAN=1",
      "100.05 2000.25",
      "#150.5 300",
      "END IONS",
      "",
      "BEGIN IONS",
      "SCANS=3",
      "MS LEVEL=2",
      "POLARITY=N",
      "TITLE=SCAN 3; Finnegan ; level: 2; Precursor: Charge: ",
      "PEPMASS=0 ",
      "",
      "RTINSECONDS=0",
      "BASE PEAK=",
      "BASE INTENSITY=",
      "AVERAGE INTENSITY=0",
      "TIC=0",
      "PARENT SCAN=0",
      "END IONS",
      ""};
  FilterSettings settings;
  settings.RbMGF = false;
  settings.RbMGX = true;
  // Keeping rejected peaks with ghosting on writes them prefixed with "#".
  settings.RbRemoveRejected = false;
  settings.RbGhostRejected = true;
  EXPECT_EQ(written(settings), test::joinLines(expected));
}

// Marks every scan and peak for export, as a reformat run does.
void exportEverything(FilterState& state) {
  // Every slot is marked kept and chosen, so the file holds every peak.
  std::fill_n(state.Slots.KeepPeak.data(), state.Slots.size(), 1);
  std::fill_n(state.Slots.HIPeak.data(), state.Slots.size(), 1);
  for (GTScan& scan : state.ScanTable) scan.ExportScan = true;
  RenumberExportScans(state);
  RecordingHost host;
  LinkParentScans(state, host);
}

std::string writeMgx(FilterState& state, const std::string& path) {
  FilterSettings mgx;
  mgx.RbMGX = true;
  mgx.RbMGF = false;
  exportEverything(state);
  RecordingHost host;
  SaveMGX(state, mgx, path, host);
  return test::readFile(path);
}

// Writes MGX and reads it back: the scans hold what was written, in the written
// precision. One more round trip changes nothing.
void checkRoundTrip(FilterState& original) {
  TempDir dir;
  RecordingHost host;
  writeMgx(original, dir.file("first.MGX"));
  FilterState back;
  LoadMGX(back, dir.file("first.MGX"), host);
  ASSERT_EQ(back.ScanTable.size(), original.ScanTable.size());
  // Formats the value to the given decimals and parses it back, giving the value the file holds.
  const auto rounded = [](float value, int decimals) {
    return core::strictSingleOrZero(core::patternText(value, decimals));
  };
  for (size_t i = 0; i < back.ScanTable.size(); ++i) {
    SCOPED_TRACE(i);
    const GTScan& a = original.ScanTable[i];
    const GTScan& b = back.ScanTable[i];
    EXPECT_EQ(b.MSlevel, a.MSlevel);
    // The title's Finnegan field reads back as the export counter, cut to five characters.
    EXPECT_EQ(b.finnegan, std::to_string(a.ExportScanCounter).substr(0, 5));
    EXPECT_EQ(b.polarity, a.polarity);
    EXPECT_EQ(b.charge, a.charge + (a.ForcedZ ? "\t(forced)" : ""));
    // A retention of zero or less reads back as 0, and positive ones keep at most five digits.
    EXPECT_EQ(b.IRetention,
              a.IRetention > 0 ? core::lenientInt(std::to_string(a.IRetention).substr(0, 5)) : 0);
    EXPECT_EQ(b.BasePeakMZ, rounded(a.BasePeakMZ, 4));
    EXPECT_EQ(b.BasePeakIntensity, rounded(a.BasePeakIntensity, 4));
    EXPECT_EQ(b.TotalIonCount, core::toSingle(core::nearestInt(a.TotalIonCount)));
    if (a.MSlevel > 1) {
      EXPECT_EQ(b.MS1parent, a.MS1ParentAbsolute);
      EXPECT_EQ(b.precursorMZ, rounded(a.precursorMZ, 5));
      // An empty intensity text reads back as 0.
      EXPECT_EQ(b.FPrecursorIntensity, a.SprecursorIntensity.empty() ? 0 : a.FPrecursorIntensity);
    }
    ASSERT_EQ(b.slotCount, a.slotCount);
    for (uint32_t k = kFirstPeakSlot; k < a.slotCount; ++k) {
      EXPECT_EQ(back.Slots.mz[b.firstSlot + k], rounded(original.Slots.mz[a.firstSlot + k], 4));
      EXPECT_EQ(back.Slots.intensity[b.firstSlot + k],
                rounded(original.Slots.intensity[a.firstSlot + k], 3));
    }
  }
  const std::string second = writeMgx(back, dir.file("second.MGX"));
  FilterState again;
  LoadMGX(again, dir.file("second.MGX"), host);
  // Copying the filename makes the third file's <FILENAME> header match the second's, so the
  // comparison checks only the scans.
  again.LoadedFile.Filename = back.LoadedFile.Filename;
  // `EXPECT_TRUE` on `==` keeps a failure from printing both whole files.
  EXPECT_TRUE(writeMgx(again, dir.file("third.MGX")) == second);
}

TEST(SaveMGX, GeneratedTablesReadBackAsWritten) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> mz(10.5f, 3000), intensity(101, 1e7f);
  for (int round = 0; round < 30; ++round) {
    FilterState state;
    state.LoadedFile = {"/data/generated.mgf", 0, 0, 0, 0};
    // Each round has between 1 and 40 scans, about a quarter of them MS scans.
    const int scans = 1 + static_cast<int>(random() % 40);
    for (int s = 0; s < scans; ++s) {
      GTScan scan;
      scan.MSlevel = random() % 4 == 0 ? 1 : 2;
      scan.polarity = random() % 2 ? "+" : "-";
      scan.finnegan = std::to_string(s + 1);
      scan.precursorMZ = scan.MSlevel == 1 ? 0 : mz(random);
      scan.FPrecursorIntensity = random() % 3 == 0 ? 0 : intensity(random);
      scan.SprecursorIntensity = core::generalText(scan.FPrecursorIntensity);
      scan.numcharge = static_cast<int32_t>(random() % 4);
      scan.charge = scan.numcharge ? "CHARGE=" + std::to_string(scan.numcharge) + "+" : "";
      scan.ForcedZ = scan.numcharge != 0 && random() % 5 == 0;  // forcing always sets a charge
      scan.IRetention = static_cast<int32_t>(random() % 5000);
      scan.BasePeakMZ = random() % 2 ? mz(random) : 0;
      scan.BasePeakIntensity = random() % 2 ? intensity(random) : 0;
      scan.TotalIonCount = std::nearbyint(intensity(random));
      scan.MS1parent =
          scan.MSlevel > 1 && random() % 2 ? 1 + static_cast<int32_t>(random() % (s + 1)) : 0;
      std::vector<Peak> peaks;
      const int count = static_cast<int>(random() % 30);
      for (int p = 0; p < count; ++p) {
        // Peaks are pre-rounded to the 4 and 3 decimals the file stores, so they read back
        // exactly.
        peaks.push_back({core::strictSingle(core::patternText(mz(random), 4)),
                         core::strictSingle(core::patternText(intensity(random), 3)), true, true});
      }
      addScan(state, scan, peaks);
    }
    // A parent that is not an MS scan is cleared, leaving only links to MS scans.
    for (GTScan& scan : state.ScanTable) {
      if (scan.MSlevel == 1) continue;
      if (scan.MS1parent > 0 && state.ScanTable[scan.MS1parent - 1].MSlevel != 1)
        scan.MS1parent = 0;
    }
    SCOPED_TRACE(round);
    checkRoundTrip(state);
  }
}

// Written in runs of scans on several threads, the file is byte for byte the one
// written on one: exported or not, MS or MS/MS, kept, chosen or rejected peaks.
TEST(SaveMGX, WritingOnThreadsChangesNothing) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> mz(10.5f, 3000), intensity(101, 1e7f);
  FilterState state;
  state.LoadedFile = {"/data/generated.mgf", 1.5f, 3000, 300, 2700};
  for (int s = 0; s < 3000; ++s) {
    GTScan scan;
    scan.MSlevel = s % 10 == 0 ? 1 : 2;
    scan.ExportScan = random() % 8 != 0;
    scan.ExportScanCounter = s + 1;
    scan.finnegan = std::to_string(s + 1);
    scan.precursorMZ = mz(random);
    scan.SprecursorIntensity = "1000";
    scan.charge = "CHARGE=2+";
    // Up to 399 peaks per scan, about one in eight scans unexported, with mixed keep and chosen
    // flags.
    std::vector<Peak> peaks(random() % 400);
    for (Peak& peak : peaks) {
      peak = {mz(random), intensity(random), random() % 4 != 0, random() % 3 != 0};
    }
    addScan(state, scan, peaks);
  }
  TempDir dir;
  RecordingHost host;
  for (const bool mgx : {false, true}) {
    FilterSettings settings;
    settings.RbMGX = mgx;
    // Ghost lines are switched on only in MGX mode, so both output paths are compared.
    settings.RbGhostRejected = mgx;
    // The last argument is the thread count, and the single-threaded file is the reference.
    SaveMGX(state, settings, dir.file("one"), host, 1);
    const std::string one = test::readFile(dir.file("one"));
    for (int threads : {2, 3}) {
      SaveMGX(state, settings, dir.file("several"), host, threads);
      EXPECT_TRUE(test::readFile(dir.file("several")) == one) << mgx << " " << threads;
    }
  }
}

TEST(SaveMGX, RealFilesReadBackAsWritten) {
  // Runs once for each real file the test support provides, and does nothing when there are none.
  for (const std::string& path : test::realFiles(".mgf")) {
    SCOPED_TRACE(path);
    FilterState state;
    RecordingHost host;
    LoadMGX(state, path, host);
    checkRoundTrip(state);
  }
}

}  // namespace
}  // namespace orbenal::mgf
