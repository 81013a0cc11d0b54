// Inputs at the limits of their kind finish, in time that grows with their size, or
// stop with a clear error.
#include <gtest/gtest.h>

#include "convert/mzxml_reader.h"
#include "core/error.h"
#include "core/settings.h"
#include "filter/peak_selection.h"
#include "filter/run.h"
#include "lists/apply.h"
#include "mgf/reader.h"
#include "noise/noise_profile.h"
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
  // Each empty scan yields exactly 8 output lines, so the total must be 8,000,000.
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
    // m/z runs from 100 to about 1100 in steps of 0.001; k * 7919 is unsigned and wraps modulo
    // 2^32 for large k, still giving intensities below 100,000.
    AddPeakSlot(state, scan, kFirstPeakSlot + k, 100.0f + static_cast<float>(k) * 0.001f,
                static_cast<float>((k * 7919) % 100000));
  }
  scan.numcharge = 2;
  scan.precursormass = 2000;
  RecordingHost host;
  filter::DoSortMSMS(state, FilterSettings{}, host);
  // With default settings exactly 100 slots in the whole table are flagged high-intensity.
  EXPECT_EQ(
      std::count(state.Slots.HIPeak.data(), state.Slots.HIPeak.data() + state.Slots.size(), 1),
      100);
  EXPECT_EQ(host.lines.back(), "Scan 0, MS-level 2 contains 1000002 peaks!");
}

TEST(Limits, APeakListOfAHundredThousandEntries) {
  std::string text = "<EXCLUDE>\n";
  // std::to_string prints six decimals, e.g. "100.050000".
  for (int i = 0; i < 100000; ++i) text += std::to_string(100 + i * 0.05) + "\tx\n";
  lists::PeakListState list;
  lists::parsePeakList(list.PeakList, text, "list");
  lists::fillGrid(list, false, 2);
  lists::Button4Click(list);
  FilterState state;
  GTScan& scan = state.ScanTable.emplace_back();
  // Peak spacing 0.0503 against entry spacing 0.05 drifts by 0.0003 a step, about 30 over the
  // list; peak 0 and entry 0 both sit at 100, so any-match exclusion must reject the scan.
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

// Base64 turns 4 characters into 3 bytes: 13,333,333 groups give 39,999,999 bytes and "AA==" one
// more, 40,000,000 bytes of 32-bit values.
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
  // The one scan is read into index 1.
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

TEST(Limits, IntegersAtTheEndsOfTheirRangeRunEveryStep) {
  // The file's numbers at the top of their columns' range, each option read as an
  // integer at both ends of the 32-bit range and past it, with what makes it act.
  TempDir dir;
  // SCANS and PARENT SCAN are 2147483647, the largest 32-bit integer, so the second scan points at
  // the first.
  const std::string input =
      dir.write("ends.mgf",
                "BEGIN IONS\nSCANS=2147483647\nMS LEVEL=1\n100.5 150000\n300.01 90000\nEND IONS\n"
                "BEGIN IONS\nSCANS=1\nMS LEVEL=2\nPARENT SCAN=2147483647\nTITLE=x\nPEPMASS=300\n"
                "CHARGE=999+\nRTINSECONDS=99999\n110 1000\n300 3000\n400 2000\nEND IONS\n");
  struct Case {
    const char* option;
    std::vector<const char*> acting;  // NAME=1 each
  };
  const Case cases[] = {
      {"EMaxPeaks", {"RbCropPeaks"}},
      {"EIntensityCutoff", {"RbIntensePeaks"}},
      {"EMaxCharge", {"CbMaxCharge"}},
      {"EminCharge", {}},
      {"EminPrecursorMAss", {}},
      {"EminPeaks", {"RbFixedMin"}},
      {"EminIntensity", {}},
      {"EMinBPint", {"CbMinPBInt"}},
      {"EMaxMSPEaks", {"RbMGX", "CbExportMS", "RbMSMax"}},
      {"EMsCutoffInt", {"RbMGX", "CbExportMS", "RbMSIntensity"}},
      {"EForceCharge", {"CbForceCharge"}},
      {"EScanExclusionCutoff", {"RbSExclusionAny"}},
      {"EScanInclusionCutoff", {"RbSinclusionAny"}},
      {"EPersistentCutoff", {}},
      {"EPersistentPercentage", {}},
  };
  lists::PeakListState list;
  // The exclusion entry matches the 110 peak, the inclusion entry the precursor and 300 peak of
  // the MS/MS scan.
  lists::parsePeakList(list.PeakList, "<EXCLUDE>\n110\tx\n</GROUP>\n<INCLUDE>\n300\ty\n", "list");
  lists::fillGrid(list, false, 2);
  lists::Button4Click(list);
  for (const Case& c : cases) {
    // The largest and smallest 32-bit integers, and one beyond 32 bits.
    for (const char* value : {"2147483647", "-2147483648", "99999999999"}) {
      FilterSettings settings;
      // setOption returns false when the name was accepted.
      for (const char* name : c.acting) ASSERT_FALSE(setOption(settings, name, "1"));
      // text is a pointer to a member of FilterSettings, so the raw text is stored without
      // setOption's parsing.
      settings.*findOption(c.option)->text = value;  // as typed into the window
      FilterState state;
      // Each run gets its own copy, because the run and ProfileToExclusion both take the list as
      // modifiable.
      lists::PeakListState ownList = list;
      RecordingHost host;
      filter::BStartClick(state, settings, ownList, {input}, host);
      // Every option at every value must let the whole run finish.
      EXPECT_EQ(host.lines.back(), "ALL DONE!") << c.option << "=" << value;
      noise::NoiseState noise;
      try {
        noise::FindPersistentPeaks(noise, settings, 0.01f, {input}, host);
        noise::ProfileToExclusion(noise, settings, ownList, host);
      } catch (const Error& e) {  // a cutoff below -1, as the step has it
        EXPECT_EQ(e.message(), "Range check error") << c.option << "=" << value;
      }
    }
  }
}

}  // namespace
}  // namespace orbenal
