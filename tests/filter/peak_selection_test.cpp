/*
 * Checks how a scan's slots get their HIPeak flags. MarkMostIntense is compared over thousands of
 * random scans with literalSelection, a plain reference. DoSortMSMS is checked through a table of
 * masses, charges and fixed limits, through a tie between equal intensities, and through its log
 * lines. The expected numbers show test::addScan putting two empty slots ahead of the given
 * intensities, so 10 intensities fill 12 slots and the first intensity sits in slot 2.
 */
#include "filter/peak_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "support/test_support.h"

namespace orbenal::filter {
namespace {

using test::RecordingHost;
using S = std::vector<uint32_t>;

// The selection as first written: a stable insertion sort, highest first, then the
// walk from slot 0 that marks until the count reaches the limit (at least one).
std::vector<uint8_t> literalSelection(const std::vector<float>& intensity, int64_t limit) {
  std::vector<uint32_t> order(intensity.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  for (size_t i = 1; i < order.size(); ++i) {
    const uint32_t entry = order[i];
    size_t j = i;
    // An entry moves back only past a strictly smaller intensity, so equal values, -0 beside 0
    // included, keep their slot order; that is what makes the sort stable.
    while (j > 0 && static_cast<double>(intensity[order[j - 1]]) < intensity[entry]) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = entry;
  }
  std::vector<uint8_t> marked(intensity.size(), 0);
  int64_t counter = 0;
  for (uint32_t slot : order) {
    marked[slot] = 1;
    // The count is raised before the test, so a limit of zero or below still marks the first slot;
    // an empty scan marks nothing.
    if (++counter >= limit) break;
  }
  return marked;
}

TEST(MarkMostIntense, EqualsTheStableInsertionSort) {
  std::mt19937 random(5);
  // Many ties; and, every third round, any sign, -0 beside 0, and magnitudes from 1e-3
  // to 1e7.
  std::uniform_real_distribution<float> exponent(-3, 7);
  const float anySign[] = {-0.0f, 0.0f, 1.5f, -1.5f};
  for (int round = 0; round < 3000; ++round) {
    FilterState state;
    // Up to 39 intensities: values 0 to 999 when round%3 is 0, 0 to 4 (dense ties) when it is 1,
    // and the signed mix when it is 2.
    std::vector<float> intensities(random() % 40);
    for (float& value : intensities) {
      if (round % 3 == 2) {
        value = random() % 4 == 0
                    ? anySign[random() % 4]
                    : (random() % 2 ? -1.0f : 1.0f) * std::pow(10.0f, exponent(random));
      } else {
        value = static_cast<float>(random() % (round % 3 ? 5 : 1000));
      }
    }
    GTScan& scan = test::addScan(state, 2, intensities);
    // Limits run from -2 to 42, so some are zero or negative and some exceed the slot count.
    const int64_t limit = static_cast<int64_t>(random() % 45) - 2;
    // Every flag is set first, so the comparison also shows that MarkMostIntense clears the slots
    // it does not select.
    std::fill_n(state.Slots.HIPeak.data(), state.Slots.size(), 1);
    MarkMostIntense(state, scan, limit);
    EXPECT_EQ(test::valuesOf(state.Slots, state.Slots.HIPeak),
              literalSelection(test::valuesOf(state.Slots, state.Slots.intensity), limit))
        << round;
  }
}

FilterSettings cropAt(const char* maxPeaks) {
  FilterSettings settings;
  settings.RbDynamic = false;
  settings.RbCropPeaks = true;
  settings.EMaxPeaks = maxPeaks;
  return settings;
}

TEST(DoSortMSMS, LimitIsFivePeaksPer100DaOrTheFixedNumber) {
  struct Case {
    const char* name;
    FilterSettings settings;
    float mass;
    int charge;
    int peaks;
    size_t marked;
  };
  FilterSettings noZ5;
  noZ5.CbZ5 = false;
  // By default the limit is five peaks per 100 Da, with halves going to the even neighbour. 1000
  // Da allows 50, above the 32 slots, so every slot stays marked, the empty ones too.
  const Case cases[] = {
      {"1000 Da, 30 peaks: untouched, empty slots too", {}, 1000, 2, 30, 32},
      {"500 Da: the 25 most intense", {}, 500, 2, 30, 25},
      {"1010 Da: 50.5 rounds to 50", {}, 1010, 2, 60, 50},
      {"1030 Da: 51.5 rounds to 52", {}, 1030, 2, 60, 52},
      {"no charge, no mass: limit 0 keeps one", {}, 0, 0, 10, 1},
      {"charge 5 excluded: left untrimmed", noZ5, 100, 5, 10, 12},
      {"keep most intense 0: one", cropAt("0"), 1000, 2, 10, 1},
      {"keep most intense abc: one", cropAt("abc"), 1000, 2, 10, 1},
      {"keep most intense 7", cropAt("7"), 1000, 2, 10, 7},
      {"keep most intense 12: all 12 slots", cropAt("12"), 1000, 2, 10, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterState state;
    std::vector<float> intensities;
    for (int i = 0; i < c.peaks; ++i)
      intensities.push_back(1000.0f + static_cast<float>((i * 7) % c.peaks));
    GTScan& scan = test::addScan(state, 2, intensities);
    scan.precursormass = c.mass;
    scan.numcharge = c.charge;
    RecordingHost host;
    DoSortMSMS(state, c.settings, host);
    EXPECT_EQ(test::slotsWith(scan, state.Slots.HIPeak).size(), c.marked);
    EXPECT_EQ(host.lines, std::vector<std::string>{"Sorting peaks on ms/ms level"});
  }
}

TEST(DoSortMSMS, KeepsTheMostIntenseAndPrefersTheLowerSlotOnTies) {
  FilterState state;
  // Slots 2 to 7 hold these values: the limit of 3 takes the 900s in slots 3 and 5 and, of the two
  // 700s, the one in slot 4.
  GTScan& scan = test::addScan(state, 2, {500, 900, 700, 900, 700, 100});
  scan.numcharge = 2;
  RecordingHost host;
  DoSortMSMS(state, cropAt("3"), host);
  EXPECT_EQ(test::slotsWith(scan, state.Slots.HIPeak), (S{3, 4, 5}));
}

TEST(DoSortMSMS, ReportsTrimmedScansOf2000SlotsOrMore) {
  FilterState state;
  // Only the trimmed MS/MS scan, table index 1, is reported; the MS scan and the excluded charge-5
  // scan log nothing, and the excluded one keeps all 2500 flags.
  test::addScan(state, 1, std::vector<float>(3000, 500)).numcharge = 2;  // MS: untouched
  test::addScan(state, 2, std::vector<float>(2498, 500)).numcharge = 2;  // 2500 slots
  test::addScan(state, 2, std::vector<float>(2498, 500)).numcharge = 5;  // excluded charge
  test::addScan(state, 2, {});                                           // no slots
  FilterSettings settings = cropAt("100");
  settings.CbZ5 = false;
  RecordingHost host;
  DoSortMSMS(state, settings, host);
  EXPECT_EQ(host.lines, (std::vector<std::string>{"Sorting peaks on ms/ms level",
                                                  "Scan 1, MS-level 2 contains 2500 peaks!"}));
  EXPECT_TRUE(test::slotsWith(state.ScanTable[0], state.Slots.HIPeak).empty());
  EXPECT_EQ(test::slotsWith(state.ScanTable[1], state.Slots.HIPeak).size(), 100u);
  EXPECT_EQ(test::slotsWith(state.ScanTable[2], state.Slots.HIPeak).size(), 2500u);
}

}  // namespace
}  // namespace orbenal::filter
