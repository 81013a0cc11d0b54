/*
 * Tests the per-scan and per-file statistics steps on scans built with test::addScan, which puts
 * two empty slots ahead of the given intensities. Each test checks the values written into GTScan
 * fields, the KeepPeak or HIPeak flags of slots, and the log lines. The average, base peak and
 * precursor-intensity steps are also compared over random data with reference walks written in the
 * test.
 */
#include "filter/statistics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "core/numbers.h"
#include "support/test_support.h"

namespace orbenal::filter {
namespace {

using core::toSingle;
using test::RecordingHost;
using Lines = std::vector<std::string>;
using S = std::vector<uint32_t>;

TEST(CalculateAverageIntensity, AddsEverySlotButTheLast) {
  FilterState state;
  // Slots 0 and 1 are empty, so the averages are (0+0+1000+2000)/4 = 750, 0/2 for {500}, 500/3 for
  // {500, 700}, and 0 for the empty MS scan.
  test::addScan(state, 2, {1000, 2000, 3000});
  test::addScan(state, 2, {500});
  test::addScan(state, 2, {500, 700});
  test::addScan(state, 1, {});
  RecordingHost host;
  CalculateAverageIntensity(state, host);
  EXPECT_EQ(state.ScanTable[0].ScanAverageIntensity, 750);
  EXPECT_EQ(state.ScanTable[1].ScanAverageIntensity, 0);
  EXPECT_EQ(state.ScanTable[2].ScanAverageIntensity, 166.66667f);
  EXPECT_EQ(state.ScanTable[3].ScanAverageIntensity, 0);
  EXPECT_EQ(host.lines, Lines{"Calculating average intensity"});
}

// Each step of the sum adds in double precision and narrows to single, saturating at
// the largest single; huge intensities reach it.
TEST(CalculateAverageIntensity, SumsAsDoublesNarrowedStepByStep) {
  std::mt19937 random(3);
  // Exponents up to 38.6 reach past FLT_MAX, about 10^38.53, so some sums saturate, as the last
  // assertion requires.
  std::uniform_real_distribution<float> exponent(0, 38.6f);
  FilterState state;
  for (int s = 0; s < 301; ++s) {  // an odd count: the last scan is summed alone
    std::vector<float> intensities(2 + random() % 40);
    for (float& value : intensities) value = std::pow(10.0f, exponent(random));
    test::addScan(state, 2, intensities);
  }
  RecordingHost host;
  CalculateAverageIntensity(state, host);
  int saturated = 0;
  for (const GTScan& scan : state.ScanTable) {
    float sum = 0;
    // The reference follows the same rule: each addition in double narrowed by toSingle, then
    // divided by slotCount - 1.
    for (uint32_t k = 0; k + 1 < scan.slotCount; ++k) {
      sum = toSingle(static_cast<double>(sum) + state.Slots.intensity[scan.firstSlot + k]);
    }
    saturated += sum == FLT_MAX;
    EXPECT_EQ(scan.ScanAverageIntensity,
              toSingle(static_cast<double>(sum) / static_cast<double>(scan.slotCount - 1)));
  }
  EXPECT_GT(saturated, 0);
}

TEST(FindBasePeak, HighestIntensityOfMsmsScansOnly) {
  FilterState state;
  test::addScan(state, 2, {500, 2000.5f, 700});
  test::addScan(state, 1, {5000});
  FindBasePeak(state);
  // 2000.5 is reported as 2000; the MS scan gets no base peak.
  EXPECT_EQ(state.ScanTable[0].MSMSBasePeakIntensity, 2000);
  EXPECT_EQ(state.ScanTable[1].MSMSBasePeakIntensity, 0);

  // Any length and any order of values, as the literal walk over the slots finds it.
  std::mt19937 random(7);
  FilterState many;
  for (int s = 0; s < 200; ++s) {
    // Up to 22 fractional intensities, possibly none; the reference starts at 0, so an empty scan
    // gives 0.
    std::vector<float> intensities(random() % 23);
    for (float& value : intensities) value = static_cast<float>(random() % 100000) / 7;
    test::addScan(many, 2, intensities);
  }
  FindBasePeak(many);
  for (const GTScan& scan : many.ScanTable) {
    float highest = 0;
    for (uint32_t k = 0; k < scan.slotCount; ++k) {
      const float value = many.Slots.intensity[scan.firstSlot + k];
      if (value > highest) highest = value;
    }
    EXPECT_EQ(scan.MSMSBasePeakIntensity, static_cast<int64_t>(core::nearestInt(highest)));
  }
}

TEST(RemoveZeroValues, ClearsKeepPeakOfSlotsUpToOne) {
  FilterState state;
  test::addScan(state, 2, {1.0f, 1.5f, 0.5f});
  test::addScan(state, 2, {0.5f});
  const GTScan& big = state.ScanTable[0];
  const GTScan& small = state.ScanTable[1];
  std::fill_n(state.Slots.KeepPeak.data(), state.Slots.size(), 1);
  RecordingHost host;
  RemoveZeroValues(state, host);
  // Slots 2 to 4 hold 1.0, 1.5 and 0.5: only 1.5 keeps its flag, since 1.0 counts as up to one,
  // and slot 0 is not cleared. The one-intensity scan keeps all three flags.
  EXPECT_EQ(test::slotsWith(big, state.Slots.KeepPeak), (S{0, 3}));  // slot 0 untouched
  EXPECT_EQ(test::slotsWith(small, state.Slots.KeepPeak), (S{0, 1, 2}));
  EXPECT_EQ(host.lines, (Lines{"Removing zero-values", "Done: Removing zero-values"}));
}

TEST(CalculateEventXIC, ScoresTheFileByItsMsScans) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> msScans;
    Lines lines;
    float score;
  };
  // Each MS scan adds the base-10 logarithm of its summed intensity rounded to an integer, and the
  // score is the mean: 1e7 gives 7 and 1e8 gives 8. 100000.4 rounds to 100000, which counts 0 and
  // logs an error, so (7+8+0)/3 = 5. Fewer than three MS scans leave the score 0 and its text
  // blank; the text shows two decimals.
  const Case cases[] = {
      {"7, 8 and 0 give 5",
       {{5000000, 5000000}, {1e8f}, {100000.4f}},
       {"Err. Eventxic = 0 in scan 2", "Info: Intensity score for this file is: 5"},
       5},
      {"6, 7, 7 give 6.67",
       {{1e6f}, {1e7f}, {1e7f}},
       {"Info: Intensity score for this file is: 6.67"},
       6.6666665f},
      {"two scans give no score",
       {{1e6f}, {1e7f}},
       {"Info: Intensity score for this file is: "},
       0},
      {"100000.6 counts as 100001",
       {{100000.6f}, {100000.6f}, {100000.6f}},
       {"Info: Intensity score for this file is: 5"},
       5.0000043f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterState state;
    // The MS/MS scan with 1e9 sits at table index 0 and is left out of the score, so the MS scans
    // take indices 1 to 3.
    test::addScan(state, 2, {1e9f});
    for (const auto& peaks : c.msScans) test::addScan(state, 1, peaks);
    RecordingHost host;
    CalculateEventXIC(state, host);
    Lines expected = {"Now: Calculating ion count"};
    for (std::string line : c.lines) {
      if (line.rfind("Err.", 0) == 0) line = "Err. Eventxic = 0 in scan 3";  // table index
      expected.push_back(line);
    }
    expected.push_back("Done: Calculating ion count");
    EXPECT_EQ(host.lines, expected);
    EXPECT_EQ(state.LoadedFile.XICScore, c.score);
  }
}

TEST(RecreateIntensities, TakesTheFirstParentPeakNearThePrecursor) {
  FilterState state;
  GTScan& ms = test::addScan(state, 1, {800, 900, 5000}, {499.96f, 500.04f, 500.0f});
  // " 17" still matches parent 17 despite the space, while "x" is skipped.
  ms.finnegan = " 17";
  test::addScan(state, 1, {1, 2}).finnegan = "x";  // not a number: passed over
  const auto addChild = [&](float precursor, float intensity, int32_t parent) {
    GTScan& child = test::addScan(state, 2, {});
    child.precursorMZ = precursor;
    child.FPrecursorIntensity = intensity;
    child.MS1parent = parent;
  };
  addChild(500.0f, 0, 17);    // 2: slot 2 (499.96) comes first
  addChild(600.0f, 0, 17);    // 3: nothing near: 0
  addChild(500.0f, 123, 17);  // 4: already has one
  addChild(500.0f, 0, 18);    // 5: no such parent
  addChild(500.0f, 0, 0);     // 6: no parent number
  RecordingHost host;
  RecreateIntensities(state, host);
  EXPECT_EQ(host.lines,
            (Lines{"now: Checking intensities", "Precursor intensity recreated for scan 2 : 800",
                   "Done: Checking intensities"}));
  // Only a successful recreation is logged; failures store 0 with the text "0", and a scan that
  // already had an intensity keeps its empty text.
  const std::pair<float, std::string> expected[] = {
      {800, "800"}, {0, "0"}, {123, ""}, {0, "0"}, {0, "0"}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(state.ScanTable[2 + i].FPrecursorIntensity, expected[i].first) << i;
    EXPECT_EQ(state.ScanTable[2 + i].SprecursorIntensity, expected[i].second) << i;
  }
}

// The step as first written: each child walks its parent's peaks until one is near.
std::vector<float> literalRecreated(const FilterState& state) {
  std::vector<float> values;
  for (const GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1 || scan.FPrecursorIntensity != 0) continue;
    const GTScan* parent = nullptr;
    for (const GTScan& ms : state.ScanTable) {
      // Every MS scan is checked and the last match wins; MS1parent 0 never matches and leaves the
      // value 0.
      if (ms.MSlevel == 1 && scan.MS1parent > 0 && ms.finnegan == std::to_string(scan.MS1parent)) {
        parent = &ms;
      }
    }
    float value = 0;
    for (uint32_t k = 0; parent != nullptr && k < parent->slotCount; ++k) {
      const size_t s = parent->firstSlot + k;
      const double difference =
          std::fabs(static_cast<double>(state.Slots.mz[s]) - scan.precursorMZ);
      // The difference is taken in double and narrowed before the test against 0.05, and the first
      // near peak in slot order wins, not the closest.
      if (toSingle(difference) <= 0.05f) {
        // The intensity is rounded to an integer, then narrowed to single.
        value = toSingle(core::nearestInt(state.Slots.intensity[s]));
        break;
      }
    }
    values.push_back(value);
  }
  return values;
}

TEST(RecreateIntensities, GivesTheResultOfTheLiteralWalk) {
  // Many children per parent, their precursors and the parents' peaks on a grid of
  // hundredths, where differences meet the tolerance, and repeated.
  std::mt19937 random(5);
  const auto mz = [&random] { return 500.0f + 0.01f * static_cast<float>(random() % 40); };
  for (int round = 0; round < 100; ++round) {
    FilterState state;
    for (int parent = 1; parent <= 3; ++parent) {
      std::vector<float> mzs(random() % 30);
      std::vector<float> intensities;
      for (float& value : mzs) {
        value = mz();
        // Every intensity ends in .5, so each recreated value depends on how ties are rounded.
        intensities.push_back(static_cast<float>(random() % 100000) + 0.5f);
      }
      test::addScan(state, 1, intensities, mzs).finnegan = std::to_string(parent);
      for (int child = random() % 40; child > 0; --child) {
        GTScan& scan = test::addScan(state, 2, {});
        scan.precursorMZ = mz();
        // Parent numbers 0 to 4: 0 means none and 4 has no MS scan, so both outcomes occur.
        scan.MS1parent = static_cast<int32_t>(random() % 5);
        // A quarter of the children already carry an intensity and must be left alone.
        scan.FPrecursorIntensity = random() % 4 == 0 ? 7.0f : 0.0f;
      }
    }
    const std::vector<float> expected = literalRecreated(state);
    RecordingHost host;
    RecreateIntensities(state, host);
    std::vector<float> values;
    for (const GTScan& scan : state.ScanTable) {
      // Untouched scans keep an empty text, so this collects the children the step wrote.
      if (scan.MSlevel > 1 && scan.SprecursorIntensity != "")
        values.push_back(scan.FPrecursorIntensity);
    }
    ASSERT_EQ(values, expected) << round;
  }
}

TEST(ForceCharge, GivesEveryMsmsScanTheTypedCharge) {
  FilterState state;
  const int32_t charges[] = {3, 2, 0};
  for (int32_t charge : charges) {
    GTScan& scan = test::addScan(state, 2, {});
    scan.numcharge = charge;
    scan.charge = "CHARGE=" + std::to_string(charge) + "+";
    scan.polarity = charge == 3 ? "+" : "N";
  }
  test::addScan(state, 1, {}).numcharge = 1;
  FilterSettings settings;
  settings.EForceCharge = "2";
  RecordingHost host;
  ForceCharge(state, settings, host);
  // Only scans whose charge changes are logged and marked ForcedZ. The text is rebuilt from
  // CHARGE=, the typed value and the polarity, so polarity N gives 2N; the MS scan is untouched.
  EXPECT_EQ(host.lines, (Lines{"Now: Forcing all scans to have a charge of 2",
                               "scan: 0 ;Changing charge from 3 into 2",
                               "scan: 2 ;Changing charge from 0 into 2"}));
  EXPECT_EQ(state.ScanTable[0].charge, "CHARGE=2+");
  EXPECT_TRUE(state.ScanTable[0].ForcedZ);
  EXPECT_EQ(state.ScanTable[1].charge, "CHARGE=2+");
  EXPECT_FALSE(state.ScanTable[1].ForcedZ);
  EXPECT_EQ(state.ScanTable[2].charge, "CHARGE=2N");
  EXPECT_EQ(state.ScanTable[3].numcharge, 1);

  // The typed text goes in verbatim, giving CHARGE=3aN, while numcharge becomes 3.
  settings.EForceCharge = "3a";
  ForceCharge(state, settings, host);
  EXPECT_EQ(state.ScanTable[1].charge, "CHARGE=3aN");
  EXPECT_EQ(state.ScanTable[1].numcharge, 3);
}

TEST(SelectByIntensity, KeepsPeaksFromAPercentageOfTheAverage) {
  FilterState state;
  // Slots 2 to 5 hold 750, 749.9, 2000 and 5. At 100%, 750 stays and 749.9 goes against an average
  // of 750.4, and kept slots get HIPeak too. The leading space in " 100" is accepted and nothing
  // is logged.
  test::addScan(state, 2, {750, 749.9f, 2000, 5}).ScanAverageIntensity = 750.4f;
  test::addScan(state, 1, {10});
  const GTScan& scan = state.ScanTable[0];
  const GTScan& ms = state.ScanTable[1];
  FilterSettings settings;
  settings.EIntensityCutoff = " 100";
  RecordingHost host;
  SelectByIntensity(state, settings, host);
  EXPECT_EQ(test::slotsWith(scan, state.Slots.KeepPeak), (S{2, 4}));
  EXPECT_EQ(test::slotsWith(scan, state.Slots.HIPeak), (S{2, 4}));
  EXPECT_EQ(test::slotsWith(ms, state.Slots.KeepPeak), (S{2}));  // untouched
  EXPECT_TRUE(host.lines.empty());

  settings.EIntensityCutoff = "0";
  SelectByIntensity(state, settings, host);
  // At 0% the 5 still falls away and the empty slots stay clear.
  EXPECT_EQ(test::slotsWith(scan, state.Slots.KeepPeak), (S{2, 3, 4}));  // above 10 only
}

TEST(AllowLowPAss, AddsKeptPeaksUpToTheCutoff) {
  FilterState state;
  test::addScan(state, 2, {500, 500, 500}, {400.0f, 400.01f, 300});
  test::addScan(state, 1, {500}, {399});
  const GTScan& scan = state.ScanTable[0];
  const GTScan& ms = state.ScanTable[1];
  // Slots 2 to 4 carry m/z 400, 400.01 and 300, and the last is unflagged here. Only slot 2 gains
  // HIPeak under default settings, and the MS scan's 399 peak is marked as well.
  state.Slots.KeepPeak[scan.firstSlot + 4] = 0;
  FilterSettings settings;
  RecordingHost host;
  AllowLowPAss(state, settings, host);
  EXPECT_EQ(test::slotsWith(scan, state.Slots.HIPeak), (S{2}));
  EXPECT_EQ(test::slotsWith(ms, state.Slots.HIPeak), (S{2}));
  EXPECT_EQ(host.lines, Lines{"Allowing low-pass"});
}

TEST(CountExportPeaks, CountsKeptSlotsEmptyOnesToo) {
  FilterState state;
  GTScan& scan = test::addScan(state, 2, {500, 500});
  state.Slots.KeepPeak[scan.firstSlot] = 1;
  RecordingHost host;
  CountExportPeaks(state, host);
  // The empty slot 0, flagged here, counts along with the two intensity slots that addScan leaves
  // kept, giving 3.
  EXPECT_EQ(scan.ExportPeakCounter, 3);
  EXPECT_EQ(host.lines, Lines{"now: Counting export peaks"});
}

}  // namespace
}  // namespace orbenal::filter
