/*
 * Tests the MS-level peak selection steps on scans built with test::addScan: keeping the most
 * intense MS peaks, dropping MS peaks under a minimum intensity, accepting every MS peak, and
 * keeping only MS scans that are parents of exported MS/MS scans. Marks are read back with
 * test::slotsWith, which lists the slots of a scan whose flag is set. In each peak test the MS/MS
 * scan must come out with no slot marked.
 */
#include "filter/ms_selection.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orbenal::filter {
namespace {

using test::RecordingHost;
using Lines = std::vector<std::string>;
using S = std::vector<uint32_t>;

TEST(DoSortMS, KeepsTheTopPeaksOfMsScansOnly) {
  FilterState state;
  std::vector<float> peaks(300);
  // Since 37 and 300 have no common factor, the intensities are 1000 to 1299, each once, in
  // shuffled order.
  for (size_t i = 0; i < peaks.size(); ++i) peaks[i] = static_cast<float>(1000 + (i * 37) % 300);
  test::addScan(state, 1, peaks);
  test::addScan(state, 2, peaks);
  const GTScan& ms = state.ScanTable[0];
  const GTScan& msms = state.ScanTable[1];
  FilterSettings settings;
  RecordingHost host;
  DoSortMS(state, settings, host);
  // Under the default limit of 500 every slot of the MS scan is marked: 302 of them for 300 peaks,
  // so two slots besides the peaks count.
  EXPECT_EQ(test::slotsWith(ms, state.Slots.HIPeak).size(), 302u);
  EXPECT_TRUE(test::slotsWith(msms, state.Slots.HIPeak).empty());
  settings.EMaxMSPEaks = "100";
  DoSortMS(state, settings, host);
  const S kept = test::slotsWith(ms, state.Slots.HIPeak);
  ASSERT_EQ(kept.size(), 100u);
  // The 100 most intense of 1000 to 1299 are 1200 to 1299.
  for (uint32_t slot : kept) EXPECT_GE(state.Slots.intensity[ms.firstSlot + slot], 1200);
  // The log shows 500 on the first run, when the setting was left as it is, and 100 on the second.
  EXPECT_EQ(host.lines, (Lines{"Sorting peaks on MS level", "Keeping 500 peeks per ms scan",
                               "Sorting peaks on MS level", "Keeping 100 peeks per ms scan"}));
}

TEST(CropMSpeaks, SelectsMsPeaksFromTheMinimumOn) {
  FilterState state;
  test::addScan(state, 1, {10000, 9999.9f, 20000});
  test::addScan(state, 2, {20000});
  const GTScan& ms = state.ScanTable[0];
  const GTScan& msms = state.ScanTable[1];
  FilterSettings settings;
  // The log shows the minimum as 10000, and the peak of exactly 10000 (slot 2) is kept while
  // 9999.9 (slot 3) is dropped, so a peak equal to the minimum passes.
  settings.EMsCutoffInt = "10000.7";
  RecordingHost host;
  CropMSpeaks(state, settings, host);
  EXPECT_EQ(test::slotsWith(ms, state.Slots.HIPeak), (S{2, 4}));
  EXPECT_TRUE(test::slotsWith(msms, state.Slots.HIPeak).empty());
  EXPECT_EQ(host.lines, (Lines{"Status: Removing MS peaks with intensities below 10000",
                               "Done: Removed low-intensity ms-peaks"}));
}

TEST(CropMSpeaks, ComparesAMinimumAboveSinglePrecisionExactly) {
  FilterState state;
  // The first peak is slot 2 and the second slot 3, as in the test above.
  const GTScan& ms = test::addScan(state, 1, {16777216, 16777218});  // 2^24, 2^24 + 2
  FilterSettings settings;
  settings.EMsCutoffInt = "16777217";  // becomes 2^24 in single precision
  RecordingHost host;
  CropMSpeaks(state, settings, host);
  // Only 2^24 + 2 passes: if the minimum were compared as 2^24 in single precision, slot 2 would
  // pass as well.
  EXPECT_EQ(test::slotsWith(ms, state.Slots.HIPeak), (S{3}));
}

TEST(AcceptAllMSpeaks, WritesEveryMsPeak) {
  FilterState state;
  test::addScan(state, 1, {5});
  test::addScan(state, 2, {5});
  const GTScan& ms = state.ScanTable[0];
  const GTScan& msms = state.ScanTable[1];
  // KeepPeak is cleared first so that any mark comes from AcceptAllMSpeaks itself.
  std::fill_n(state.Slots.KeepPeak.data(), state.Slots.size(), 0);
  AcceptAllMSpeaks(state);
  // All three slots of the MS scan, its one peak and the two slots before it, get both marks.
  EXPECT_EQ(test::slotsWith(ms, state.Slots.KeepPeak), (S{0, 1, 2}));
  EXPECT_EQ(test::slotsWith(ms, state.Slots.HIPeak), (S{0, 1, 2}));
  EXPECT_TRUE(test::slotsWith(msms, state.Slots.KeepPeak).empty());
}

TEST(SelectOnlyPArents, KeepsOnlyParentsOfExportedChildren) {
  FilterState state;
  const auto add = [&](int level, int32_t number, bool exported, int32_t parent) {
    GTScan& scan = test::addScan(state, level, {});
    scan.ExportScanCounter = number;
    scan.ExportScan = exported;
    scan.MS1ParentAbsolute = parent;
  };
  add(1, 1, true, 0);  // A: parent of an exported child
  add(1, 2, true, 0);  // B: no child
  add(2, 3, true, 1);
  add(1, 4, true, 0);  // C: its child is rejected
  // A rejected MS/MS scan pointing at the scan numbered 4.
  add(2, 0, false, 4);
  add(2, 5, true, 0);  // no parent found
  RecordingHost host;
  SelectOnlyPArents(state, host);
  std::vector<bool> exported;
  for (const GTScan& scan : state.ScanTable) exported.push_back(scan.ExportScan);
  // Parents are matched by export number: only A, numbered 1, is named by an exported child and
  // keeps its flag, and the MS/MS flags are left as they were.
  EXPECT_EQ(exported, (std::vector<bool>{true, false, true, false, false, true}));
  EXPECT_EQ(host.lines, Lines{"Singling out MS parent scans"});
}

}  // namespace
}  // namespace orbenal::filter
