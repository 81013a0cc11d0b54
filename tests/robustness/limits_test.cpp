// Inputs at the limits of their kind finish, in time that grows with their size, or
// stop with a clear error.
#include <gtest/gtest.h>

#include "convert/mzxml_reader.h"
#include "core/error.h"
#include "filter/peak_selection.h"
#include "filter/run.h"
#include "lists/apply.h"
#include "mgf/reader.h"
#include "support/test_support.h"

namespace orbenal {
namespace {

using test::RecordingHost;
using test::TempDir;

TEST(Limits, AMillionScansWithoutPeaks) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += "BEGIN IONS\nEND IONS\n";
  const std::string input = dir.write("many.mgf", text);
  FilterState state;
  lists::PeakListState list;
  FilterSettings settings;
  settings.CbNoScanFiltering = true;  // else five rejection lines a scan
  RecordingHost host;
  filter::BStartClick(state, settings, list, {input}, host);
  const std::string output = test::readFile(dir.file("Dynamic_many.mgf.MGF"));
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1000000 * 8);
}

TEST(Limits, AScanOfAMillionPeaks) {
  FilterState state;
  GTScan& scan = state.ScanTable.emplace_back();
  for (uint32_t k = 0; k < 1000000; ++k) {
    AddPeakSlot(state, scan, kFirstPeakSlot + k, 100.0f + static_cast<float>(k) * 0.001f,
                static_cast<float>((k * 7919) % 100000));
  }
  scan.numcharge = 2;
  scan.precursormass = 2000;
  RecordingHost host;
  filter::DoSortMSMS(state, FilterSettings{}, host);
  EXPECT_EQ(
      std::count(state.Slots.HIPeak.data(), state.Slots.HIPeak.data() + state.Slots.size(), 1),
      100);
  EXPECT_EQ(host.lines.back(), "Scan 0, MS-level 2 contains 1000002 peaks!");
}

TEST(Limits, APeakListOfAHundredThousandEntries) {
  std::string text = "<EXCLUDE>\n";
  for (int i = 0; i < 100000; ++i) text += std::to_string(100 + i * 0.05) + "\tx\n";
  lists::PeakListState list;
  lists::parsePeakList(list.PeakList, text, "list");
  lists::fillGrid(list, false, 2);
  lists::Button4Click(list);
  FilterState state;
  GTScan& scan = state.ScanTable.emplace_back();
  for (uint32_t k = 0; k < 100000; ++k) {
    AddPeakSlot(state, scan, kFirstPeakSlot + k, 100.0f + static_cast<float>(k) * 0.0503f, 1000);
  }
  FilterSettings settings;
  settings.RbNoScanLevelExclusion = false;
  settings.RbSExclusionAny = true;
  RecordingHost host;
  lists::InExcludePeaks(state, settings, list, host);
  EXPECT_TRUE(state.ScanTable[0].ScanRejected);
}

TEST(Limits, AnMzxmlScanOfTenMillionValues) {
  // 10^7 zero singles: 40 MB, as 53 MB of Base64 "A"s.
  std::string text =
      "<mzXML><scan num=\"1\" msLevel=\"1\"><peaks precision=\"32\" pairOrder=\"m/z-int\">";
  text.append(13333333 * 4, 'A');         // 39,999,999 bytes
  text += "AA==</peaks></scan></mzXML>";  // and the last one
  TempDir dir;
  convert::ConverterState state;
  RecordingHost host;
  convert::LoadMZXML(state, dir.write("big.mzXML", text), host);
  ASSERT_EQ(state.LScanTable.size(), 2u);
  EXPECT_EQ(state.LScanTable[1].PeakMZ.size(), 5000001u);
}

TEST(Limits, ATenMegabyteLineOfTheMgfReaderIsOneField) {
  TempDir dir;
  std::string text = "BEGIN IONS\nTITLE=x\n";
  text.append(10 << 20, '7');
  text += "\nEND IONS\n";
  FilterState state;
  RecordingHost host;
  try {
    mgf::LoadMGX(state, dir.write("long.mgf", text), host);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), dir.file("long.mgf") + ":3: List index out of bounds (1)");
  }
}

}  // namespace
}  // namespace orbenal
