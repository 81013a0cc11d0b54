/*
 * Tests the scan table helpers: numbering of exported scans, linking each MS/MS scan to the export
 * number of its MS1 parent, and, in checked builds, the bounds checks on peak slots.
 * LinkParentScans is run on random tables beside a literal double loop, and the two must give the
 * same links or the same error message. A fixed case pins down which of two equally numbered MS1
 * scans is chosen.
 */
#include "core/scan_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "core/error.h"
#include "core/numbers.h"
#include "support/test_support.h"

namespace orbenal {
namespace {

using test::RecordingHost;

TEST(RenumberExportScans, NumbersExportedScansWithoutGaps) {
  FilterState state;
  PrepareScanTable(state, 6);
  // Scans 0, 2 and 5 are exported; they get 1, 2 and 3 in table order and every other scan gets 0.
  for (size_t i : {0, 2, 5}) state.ScanTable[i].ExportScan = true;
  RenumberExportScans(state);
  std::vector<int32_t> numbers;
  for (const GTScan& scan : state.ScanTable) numbers.push_back(scan.ExportScanCounter);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 0, 2, 0, 0, 3}));
}

// The double loop as it was first written: every MS/MS scan with a parent number
// against every MS1 scan, converting the number text on every comparison.
std::optional<std::string> literalLinkParentScans(FilterState& state) {
  for (GTScan& child : state.ScanTable) {
    // Scans that are MS1 or have no positive parent number are left as they are, so their
    // MS1ParentAbsolute keeps its earlier value.
    if (child.MSlevel <= 1 || child.MS1parent <= 0) continue;
    child.MS1ParentAbsolute = 0;
    for (const GTScan& parent : state.ScanTable) {
      if (parent.MSlevel != 1) continue;
      int32_t number;
      try {
        // The first MS1 scan whose number text strictInt refuses ends the whole search, so which
        // error comes out depends on table order; the library version must report the same one.
        number = core::strictInt(parent.finnegan);
      } catch (const Error& e) {
        return e.message();
      }
      // There is no break, so a later MS1 scan with the same number overwrites an earlier match.
      if (number == child.MS1parent) child.MS1ParentAbsolute = parent.ExportScanCounter;
    }
  }
  return std::nullopt;
}

TEST(LinkParentScans, GivesTheSameLinksAndErrorsAsTheDoubleLoop) {
  std::mt19937 random(7);
  // Besides plain numbers, the texts include a leading space, letters, an empty text and a second
  // "1000"; whatever strictInt makes of them, both versions meet the same texts.
  const char* numbers[] = {"1000", "1001", " 1002", "1003", "12a", "", "1000"};
  for (int round = 0; round < 2000; ++round) {
    FilterState fast;
    const size_t count = random() % 12;
    PrepareScanTable(fast, count);
    for (GTScan& scan : fast.ScanTable) {
      scan.MSlevel = static_cast<int32_t>(random() % 3);
      // Rounds divisible by 3 draw from all seven texts, the others only from the first four.
      scan.finnegan = numbers[random() % (round % 3 == 0 ? 7 : 4)];
      scan.MS1parent =
          static_cast<int32_t>(random() % 5) == 0 ? 0 : 1000 + static_cast<int32_t>(random() % 4);
      scan.ExportScanCounter = static_cast<int32_t>(random() % 5);
      // With -1 in every slot, a scan that neither version touches still has a value to compare.
      scan.MS1ParentAbsolute = -1;
    }
    FilterState literal;
    // Both versions start from the same copied table.
    literal.ScanTable = fast.ScanTable;
    const auto expectedError = literalLinkParentScans(literal);
    RecordingHost host;
    try {
      LinkParentScans(fast, host);
      EXPECT_FALSE(expectedError) << *expectedError;
    } catch (const Error& e) {
      ASSERT_TRUE(expectedError) << e.message();
      EXPECT_EQ(e.message(), *expectedError);
      // After an error the tables may be half linked, so links are compared only after a run that
      // finishes.
      continue;
    }
    // A finished run logs exactly one line.
    EXPECT_EQ(host.lines, std::vector<std::string>{"Status: Checking scan number continuity"});
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(fast.ScanTable[i].MS1ParentAbsolute, literal.ScanTable[i].MS1ParentAbsolute) << i;
    }
  }
}

TEST(LinkParentScans, LastMatchingMsScanWins) {
  FilterState state;
  PrepareScanTable(state, 3);
  for (int i : {0, 1}) {
    state.ScanTable[i].finnegan = "1000";
    state.ScanTable[i].ExportScanCounter = i + 1;
    state.ScanTable[i].MSlevel = 1;
  }
  state.ScanTable[2].MS1parent = 1000;
  RecordingHost host;
  LinkParentScans(state, host);
  // Both MS1 scans carry "1000"; the later one, with export counter 2, is the link.
  EXPECT_EQ(state.ScanTable[2].MS1ParentAbsolute, 2);
}

#ifdef ORBENAL_CHECKS
// Slots between the count and the room hold nothing yet; reading one is a fault that
// the sanitizers cannot see, since the memory is there.
TEST(PeakSlotsDeathTest, ASlotPastTheCountStopsACheckedBuild) {
  PeakSlots slots;
  slots.append(1, 2, true);
  EXPECT_EQ(slots.mz[0], 1);
  // Slot 1 is inside the reserved room but past the count of 1, and the checked build stops on it.
  EXPECT_DEATH(static_cast<void>(slots.intensity[1]), "slot < count_");
  // The expected message is a regular expression, so the "+" is escaped; growing by 5000 after one
  // append is past the room.
  EXPECT_DEATH(slots.grow(5000), "count_ \\+ written <= room_");
}
#endif

}  // namespace
}  // namespace orbenal
