/*
 * InExcludePeaks applies the ticked entries of an in/exclusion list to the peaks of each MS/MS
 * scan and, from the hit counts, decides whether the scan is rejected. The helpers build a fully
 * ticked list, settings that switch on the "any" rejection or inclusion rule with a cutoff given
 * as text, and a single scan whose slots all start flagged. They then report which slot offsets
 * still hold KeepPeak and HIPeak. A case table covers the 0.1 tolerance, MS level, cutoffs and the
 * All and None rules. Later tests show that the grid ticks decide, that a cell selection ticks
 * entries, and that random inputs give the result of a plain double loop.
 */
#include "lists/apply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/numbers.h"
#include "support/test_support.h"

namespace orbenal::lists {
namespace {

using test::RecordingHost;
using S = std::vector<uint32_t>;

// A list whose entries are all ticked in the grid.
PeakListState tickedList(const std::vector<Tpeaklist>& entries) {
  PeakListState list;
  list.PeakList = entries;
  fillGrid(list, false, 2);
  // Ticks every filled grid row together with its entry; the empty rows at the end of the grid
  // stay unticked.
  Button4Click(list);
  return list;
}

// Entries read {Selected, Peak, Annotation, KeepPeak, RemovePeak, Group}: a rejector only removes
// and an includer only keeps, and both start with Selected false.
Tpeaklist rejector(float peak) { return {false, peak, "", false, true, ""}; }
Tpeaklist includer(float peak) { return {false, peak, "", true, false, ""}; }

// Switches on the per-scan exclusion rule "any" with the given cutoff text; the inclusion settings
// stay as a default FilterSettings holds them.
FilterSettings rejectAny(const char* cutoff) {
  FilterSettings settings;
  settings.RbNoScanLevelExclusion = false;
  settings.RbSExclusionAny = true;
  settings.EScanExclusionCutoff = cutoff;
  return settings;
}

// The mirror of rejectAny for the inclusion rule, leaving the exclusion settings at their
// defaults.
FilterSettings includeAny(const char* cutoff) {
  FilterSettings settings;
  settings.RbNoScanLevelInclusion = false;
  settings.RbSinclusionAny = true;
  settings.EScanInclusionCutoff = cutoff;
  return settings;
}

// Slot offsets within the scan whose KeepPeak (kept) or HIPeak (chosen) is set, and the scan's
// rejected flag; peaks sit at offsets from 2 up, offsets 0 and 1 being the scan's empty slots.
struct Applied {
  S kept;
  S chosen;
  bool rejected;
};

// Runs one scan of the given MS level through InExcludePeaks, every peak with intensity 1000, and
// checks that the host received exactly the opening and closing progress lines.
Applied apply(const std::vector<float>& mzs, PeakListState list, const FilterSettings& settings,
              int msLevel = 2) {
  FilterState state;
  GTScan& scan = test::addScan(state, msLevel, std::vector<float>(mzs.size(), 1000), mzs);
  // Every slot, the two empty ones included, starts with HIPeak set, so any slot a rejector
  // touches shows up as cleared.
  std::fill_n(state.Slots.HIPeak.data(), state.Slots.size(), 1);
  RecordingHost host;
  InExcludePeaks(state, settings, list, host);
  EXPECT_EQ(host.lines, (std::vector<std::string>{"Checking In/EXclusion lists:",
                                                  "Done: In/Exclusion lists ions:"}));
  return {test::slotsWith(scan, state.Slots.KeepPeak), test::slotsWith(scan, state.Slots.HIPeak),
          scan.ScanRejected};
}

TEST(InExcludePeaks, MatchesWithinATenthAndRejectsByCounts) {
  struct Case {
    const char* name;
    std::vector<float> mzs;
    std::vector<Tpeaklist> entries;
    FilterSettings settings;
    int msLevel;
    S kept;
    bool rejected;
  };
  // With the None rule a scan is rejected even when no peak matches, as the lone peak at 700
  // shows.
  FilterSettings noneRejects;
  noneRejects.RbNoScanLevelExclusion = false;
  noneRejects.RbSExclusionNone = true;
  // With the All rule the cutoff is the number of ticked rejectors: rejectors at 500 and 600 with
  // peaks at both give 2 hits, enough to reject.
  FilterSettings allRejectors;
  allRejectors.RbNoScanLevelExclusion = false;
  allRejectors.RbSExclusionAll = true;
  // With the All rule for inclusion, one hit against two ticked includers falls short, so the scan
  // is rejected while its matched peak stays kept.
  FilterSettings allIncluders;
  allIncluders.RbNoScanLevelInclusion = false;
  allIncluders.RbSinclusionAll = true;
  // Worked cases: 100.1f lies 0.0999985 from 100 and matches, while 500.1f lies 0.1000061 from 500
  // and does not. One peak within 0.1 of two rejectors counts two hits. An entry with both marks
  // keeps the peak, yet its removal still counts as a hit. An includer followed by a rejector on
  // the same peak leaves the peak removed. With cutoff text "2x" or "x2", one hit rejects nothing.
  const Case cases[] = {
      {"a rejector removes a peak 0.05 away",
       {500.05f, 500.2f},
       {rejector(500)},
       rejectAny("1"),
       2,
       S{3},
       true},
      {"a peak 0.2 away is untouched", {500.2f}, {rejector(500)}, rejectAny("1"), 2, S{2}, false},
      {"100.1 is within a tenth of 100", {100.1f}, {rejector(100)}, rejectAny("1"), 2, S{}, true},
      {"500.1 is not: single precision", {500.1f}, {rejector(500)}, rejectAny("1"), 2, S{2}, false},
      {"MS scans are untouched", {500.05f}, {rejector(500)}, rejectAny("1"), 1, S{2}, false},
      {"cutoff 2: one hit is not enough",
       {500.05f},
       {rejector(500)},
       rejectAny("2x"),
       2,
       S{},
       false},
      {"one peak near two rejectors counts two",
       {500.05f},
       {rejector(500), rejector(500.1f)},
       rejectAny("2"),
       2,
       S{},
       true},
      {"cutoff x2 reads as 2", {500.05f}, {rejector(500)}, rejectAny("x2"), 2, S{}, false},
      {"inclusion cutoff 2, one hit: rejected, peak kept",
       {500.05f, 700},
       {includer(500)},
       includeAny("2"),
       2,
       S{2, 3},
       true},
      {"inclusion cutoff 1, one hit: passes",
       {500.05f},
       {includer(500)},
       includeAny("1"),
       2,
       S{2},
       false},
      {"both marks keep the peak",
       {500.05f},
       {{false, 500, "", true, true, ""}},
       rejectAny("1"),
       2,
       S{2},
       true},
      {"the last matching entry decides",
       {500.05f},
       {includer(500), rejector(500.02f)},
       includeAny("1"),
       2,
       S{},
       false},
      {"None of the selected rejects every scan",
       {700},
       {rejector(500)},
       noneRejects,
       2,
       S{2},
       true},
      {"All selected: as many hits as ticked rejectors",
       {500, 600},
       {rejector(500), rejector(600)},
       allRejectors,
       2,
       S{},
       true},
      {"All selected: too few includer hits",
       {500},
       {includer(500), includer(600)},
       allIncluders,
       2,
       S{2},
       true},
      {"the bound is inclusive: 0.1 matches the empty slots",
       {700},
       {rejector(0.1f)},
       rejectAny("2"),
       2,
       S{2},
       true},
  };
  // SCOPED_TRACE adds the case name to any failure, so a failing row can be told apart from the
  // others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Applied applied = apply(c.mzs, tickedList(c.entries), c.settings, c.msLevel);
    EXPECT_EQ(applied.kept, c.kept);
    EXPECT_EQ(applied.rejected, c.rejected);
  }
}

TEST(InExcludePeaks, OnlyTickedEntriesCountAndTheGridDecides) {
  PeakListState list;
  list.PeakList = {rejector(500), rejector(600)};
  fillGrid(list, false, 2);
  std::swap(list.Grid[0], list.Grid[1]);  // rows reordered: "#" links them
  list.Grid[0].selected = true;           // the row of entry 1
  list.PeakList[0].Selected = true;       // refreshed from the ticks: no effect
  // After the swap, grid row 0 is the row of entry 1 (600), so only the peak at 600 is removed.
  // Entry 0's Selected flag is ignored, the 500 peak at offset 2 stays kept, and the single hit
  // rejects the scan at cutoff 1.
  const Applied applied = apply({500, 600}, list, rejectAny("1"));
  EXPECT_EQ(applied.kept, (S{2}));
  EXPECT_TRUE(applied.rejected);
}

TEST(ActivateInclusionExclusion, SelectsTheEntriesInTheCellSelection) {
  PeakListState list;
  list.PeakList = {rejector(1), rejector(2), rejector(3)};
  fillGrid(list, false, 2);
  list.selectionTop = 2;
  list.selectionBottom = 3;
  // Rows 2 to 3 of the cell selection tick the second and third entries and leave the first
  // unticked.
  ActivateInclusionExclusion(list);
  EXPECT_FALSE(list.PeakList[0].Selected);
  EXPECT_TRUE(list.PeakList[1].Selected);
  EXPECT_TRUE(list.PeakList[2].Selected);
}

// The application as first written: every slot against every ticked entry in list order.
void literalInExclude(FilterState& state, const std::vector<Tpeaklist>& entries, int64_t rejection,
                      int64_t inclusion) {
  for (GTScan& scan : state.ScanTable) {
    if (scan.MSlevel <= 1) continue;
    int64_t rejectionHits = 0;
    int64_t inclusionHits = 0;
    for (size_t s = scan.firstSlot; s < scan.firstSlot + scan.slotCount; ++s) {
      for (const Tpeaklist& entry : entries) {
        if (!entry.Selected) continue;
        // The difference is taken in double and rounded to single before the comparison with 0.1f,
        // which is what makes 500.1f miss 500 while 100.1f matches 100.
        const double difference = std::fabs(static_cast<double>(state.Slots.mz[s]) - entry.Peak);
        if (core::toSingle(difference) > 0.1f) continue;
        if (entry.RemovePeak) {
          // A removal clears both flags, and a keep mark on the same entry then sets them again; a
          // later matching entry with a mark overrides an earlier one.
          state.Slots.KeepPeak[s] = state.Slots.HIPeak[s] = 0;
          ++rejectionHits;
        }
        if (entry.KeepPeak) {
          state.Slots.KeepPeak[s] = state.Slots.HIPeak[s] = 1;
          ++inclusionHits;
        }
      }
    }
    // Both counts run over the whole scan, empty slots included; a rejection count reaching its
    // cutoff or an inclusion count below its cutoff rejects the scan.
    scan.ScanRejected = rejectionHits >= rejection || inclusionHits < inclusion;
  }
}

TEST(InExcludePeaks, GivesTheResultOfTheLiteralDoubleLoop) {
  // A fixed seed makes the 300 rounds the same on every run.
  std::mt19937 random(9);
  std::uniform_real_distribution<float> anywhere(99.5f, 101.5f);
  // Half of the values on a grid of twentieths, where differences meet the tolerance.
  const auto mz = [&anywhere](std::mt19937& random) {
    return random() % 2 == 0 ? anywhere(random)
                             : 100.0f + 0.05f * static_cast<float>(random() % 21) - 0.5f;
  };
  for (int round = 0; round < 300; ++round) {
    // Up to 29 entries per round, about two thirds with Selected true and random keep and remove
    // marks, with peaks drawn like the slot values so that many pairs differ by multiples of 0.05.
    std::vector<Tpeaklist> entries(random() % 30);
    for (Tpeaklist& entry : entries) {
      entry = {random() % 3 != 0, mz(random), "", random() % 2 == 0, random() % 2 == 0, ""};
    }
    PeakListState list;
    list.PeakList = entries;
    fillGrid(list, true, 2);
    FilterState fast;
    // Five scans per round, the first at MS level 1 and the rest at level 2, each with up to 19
    // peaks.
    for (int s = 0; s < 5; ++s) {
      std::vector<float> mzs(random() % 20);
      for (float& value : mzs) value = mz(random);
      test::addScan(fast, s == 0 ? 1 : 2, std::vector<float>(mzs.size(), 1000), mzs);
    }
    // Random starting HIPeak flags, copied into the literal state below, so the comparison also
    // covers slots that no entry touches.
    for (size_t i = 0; i < fast.Slots.size(); ++i) fast.Slots.HIPeak[i] = random() % 2;
    FilterState literal;
    literal.ScanTable = fast.ScanTable;
    literal.Slots = fast.Slots;
    // These settings match the literal loop's cutoffs: reject at 3 rejection hits, or below 1
    // inclusion hit.
    FilterSettings settings = rejectAny("3");
    settings.RbNoScanLevelInclusion = false;
    settings.RbSinclusionAny = true;
    settings.EScanInclusionCutoff = "1";
    RecordingHost host;
    InExcludePeaks(fast, settings, list, host);
    literalInExclude(literal, entries, 3, 1);
    ASSERT_EQ(test::valuesOf(fast.Slots, fast.Slots.KeepPeak),
              test::valuesOf(literal.Slots, literal.Slots.KeepPeak))
        << round;
    ASSERT_EQ(test::valuesOf(fast.Slots, fast.Slots.HIPeak),
              test::valuesOf(literal.Slots, literal.Slots.HIPeak))
        << round;
    // Scan 0 is the MS level 1 scan, which the literal loop skips without setting its
    // ScanRejected.
    for (size_t i = 1; i < fast.ScanTable.size(); ++i) {
      EXPECT_EQ(fast.ScanTable[i].ScanRejected, literal.ScanTable[i].ScanRejected) << round;
    }
  }
}

}  // namespace
}  // namespace orbenal::lists
