/*
 * Tests the mzXML conversion path. It covers Base64 and ISO 8601 duration decoding, and LoadMZXML
 * filling ConverterState's LScanTable. It also covers the post-processing steps that drop weak
 * peaks, compute relative intensities and move precursors one isotope step, BatchSave writing the
 * .MGX text, and the batch entry points Button2Click and BatchConvert. Slot 0 of LScanTable stays
 * unused, and each scan's peak vectors also begin with a 0 entry. Inputs are written into TempDir
 * folders, and host output is collected as RecordingHost lines, which are compared exactly, order
 * included. Some tests run only when real data files are present.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "convert/base64.h"
#include "convert/conversion_run.h"
#include "convert/converted_writer.h"
#include "convert/mzxml_reader.h"
#include "convert/post_processing.h"
#include "core/error.h"
#include "filter/run.h"
#include "support/test_support.h"

namespace orbenal::convert {
namespace {

using test::packed;
using test::RecordingHost;
using test::TempDir;
using test::zlibbed;
using Lines = std::vector<std::string>;

std::string mzxml(const std::string& scans) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<mzXML>\n<msRun scanCount=\"1\">\n" +
         scans + "</msRun>\n</mzXML>\n";
}

// Holds the state and host together, so a test can inspect both after reading.
struct Read {
  ConverterState state;
  RecordingHost host;
};

// The TempDir is removed when this call returns, so loading must finish inside it.
void read(Read& r, const std::string& text) {
  TempDir dir;
  LoadMZXML(r.state, dir.write("in.mzXML", text), r.host);
}

std::string readError(const std::string& text, std::string* path = nullptr) {
  TempDir dir;
  Read r;
  const std::string file = dir.write("in.mzXML", text);
  if (path) *path = file;
  try {
    LoadMZXML(r.state, file, r.host);
  } catch (const Error& e) {
    // The message starts with the file path. Cutting that many characters leaves ":line: ...", so
    // the cases do not depend on the folder name.
    return std::string(e.what()).substr(file.size());
  }
  // Returned when loading succeeds, so a case expecting an error fails with a readable difference.
  return "no error";
}

TEST(Base64, DecodesTheStandardAlphabet) {
  std::string bytes;
  // The 12-byte example decodes to raw bytes that include zeros, so the expected string is built
  // with an explicit length.
  EXPECT_TRUE(decodeBase64("QsgAAER6AABDSAAA", bytes));
  EXPECT_EQ(bytes, std::string("\x42\xC8\x00\x00\x44\x7A\x00\x00\x43\x48\x00\x00", 12));
  // Spaces, CR and LF inside the input are skipped.
  EXPECT_TRUE(decodeBase64(" QU\nJD\r\n", bytes));
  EXPECT_EQ(bytes, "ABC");
  EXPECT_TRUE(decodeBase64("QUI=", bytes));
  EXPECT_EQ(bytes, "AB");
  EXPECT_TRUE(decodeBase64("QUJ", bytes));  // missing padding is forgiven
  EXPECT_EQ(bytes, "AB");
  EXPECT_TRUE(decodeBase64("", bytes));
  EXPECT_EQ(bytes, "");
  // Rejected inputs: a lone character, a character outside the alphabet, data after padding, too
  // much padding, and padding in the middle.
  for (const char* bad : {"Q", "QU*D", "QUI=D", "Q===", "QU=I"}) {
    EXPECT_FALSE(decodeBase64(bad, bytes)) << bad;
  }
}

TEST(Duration, RetentionTimesBecomeSeconds) {
  // Units add up across the date and time parts. For example, PT2M1S is 2*60+1 = 121 and P1DT1S is
  // 86400+1. A leading minus negates the result.
  const std::pair<const char*, double> good[] = {
      {"PT12.5S", 12.5}, {"PT1.5M", 90}, {"PT0.5H", 1800}, {"PT2M1S", 121},
      {"P1DT1S", 86401}, {"PT0S", 0},    {"-PT3S", -3}};
  for (const auto& [text, seconds] : good) {
    double value;
    ASSERT_TRUE(durationSeconds(text, value)) << text;
    EXPECT_EQ(value, seconds) << text;
  }
  // Rejected inputs: no P prefix, an empty time part, a number without a unit, an unknown unit, S
  // in the date part, and empty text.
  for (const char* bad : {"12.5", "PT", "PT5", "PT5X", "P5S", ""}) {
    double value;
    EXPECT_FALSE(durationSeconds(bad, value)) << bad;
  }
}

TEST(LoadMZXML, ReadsAScanWrittenOneAttributePerLine) {
  Read r;
  read(
      r,
      mzxml(
          "<scan num=\"1\"\n msLevel=\"2\"\n peaksCount=\"3\"\n polarity=\"+\"\n"
          " retentionTime=\"PT12.5S\"\n basePeakMz=\"100,5\"\n totIonCurrent=\"2.5e5\">\n"
          "<precursorMz precursorScanNum=\"7\" precursorIntensity=\"4000\" precursorCharge=\"2+\"\n"
          " activationMethod=\"CID\">500</precursorMz>\n"
          "<peaks precision=\"32\"\n byteOrder=\"network\"\n pairOrder=\"m/z-int\">" +
          encodeBase64(packed<float>({100, 1000, 200, 2000, 300, 3000})) + "</peaks>\n</scan>\n"));
  // Slot 0 plus the one scan.
  ASSERT_EQ(r.state.LScanTable.size(), 2u);
  const LTscan& scan = r.state.LScanTable[1];
  EXPECT_EQ(scan.Scanno, 1);
  EXPECT_EQ(scan.MSLevel, 2);
  EXPECT_EQ(scan.Peakscount, 3);
  EXPECT_EQ(scan.Polarity, "+");
  EXPECT_EQ(scan.RETNtime, 12.5);
  // The decimal comma in "100,5" is read as 100.5, and "2.5e5" in the next line as 250000.
  EXPECT_EQ(scan.BasePeakMZ, 100.5);
  EXPECT_EQ(scan.TotalIonCount, 250000);
  EXPECT_EQ(scan.PrecursorMZ, 500);
  EXPECT_EQ(scan.PrecursorIntensity, 4000);
  // The charge "2+" is read as 2.
  EXPECT_EQ(scan.PrecursorCharge, 2);
  EXPECT_EQ(scan.ParentScan, 7);
  EXPECT_EQ(scan.FragType, "CID");
  // The three decoded pairs follow the leading 0 entry.
  EXPECT_EQ(scan.PeakMZ, (std::vector<double>{0, 100, 200, 300}));
  EXPECT_EQ(scan.PeakIntensity, (std::vector<double>{0, 1000, 2000, 3000}));
  const Lines log = r.host.lines;
  // Five lines are logged; log[1] names the temporary file and is not compared.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "Loading MZXML file");
  EXPECT_EQ(log[2], "Lines: 18");
  EXPECT_EQ(log[3], "Scans: 1");
  EXPECT_EQ(log[4], "all done");
}

TEST(LoadMZXML, ReadsEveryLayout) {
  // Three floats give one full m/z-intensity pair and one m/z with no intensity.
  const std::string three = encodeBase64(packed<float>({100, 1000, 200}));  // the 12-byte example
  struct Case {
    const char* name;
    std::string scans;
    size_t slots;
    double precursor;
    std::vector<double> mzs;
    std::vector<double> intensities;
  };
  const Case cases[] = {
      {"a dangling m/z keeps intensity 0",
       "<scan num=\"1\" msLevel=\"1\"><peaks precision=\"32\" byteOrder=\"network\" "
       "pairOrder=\"m/z-int\">" +
           three + "</peaks></scan>",
       2,
       0,
       {0, 100, 200},
       {0, 1000, 0}},
      {"precursor m/z on its own line, Base64 on the next line",
       "<scan msLevel=\"2\" num=\"3\">\n<precursorMz precursorCharge=\"2\">\n  "
       "445.5\n</precursorMz>\n"
       "<peaks contentType=\"m/z-int\" precision=\"64\" byteOrder=\"network\">\n" +
           encodeBase64(packed<double>({150.25, 10.5})) + "\n</peaks></scan>",
       2,
       445.5,
       {0, 150.25},
       {0, 10.5}},
      {"little-endian, zlib",
       "<scan num=\"1\" msLevel=\"2\" peaksCount=\"1\"><peaks precision=\"32\" "
       "byteOrder=\"little\" "
       "compressionType=\"zlib\">" +
           encodeBase64(zlibbed(packed<float>({111, 222}, true))) + "</peaks></scan>",
       2,
       0,
       {0, 111},
       {0, 222}},
      {"no precision: no peaks",
       "<scan num=\"1\" msLevel=\"2\"><peaks>" + three + "</peaks></scan>",
       2,
       0,
       {},
       {}},
      {"scanOrigin is no scan",
       "<scan num=\"1\" msLevel=\"2\"><scanOrigin parentFileID=\"x\" num=\"9\"/></scan>",
       2,
       0,
       {},
       {}},
      {"an empty peaks element",
       "<scan num=\"1\" msLevel=\"2\"><peaks precision=\"64\" byteOrder=\"network\" "
       "pairOrder=\"m/z-int\">"
       "</peaks></scan>",
       2,
       0,
       {0},
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r;
    read(r, mzxml(c.scans));
    // Each case holds one scan, so there are two slots, even when the scan has no peaks.
    ASSERT_EQ(r.state.LScanTable.size(), c.slots);
    const LTscan& scan = r.state.LScanTable[1];
    EXPECT_EQ(scan.PrecursorMZ, c.precursor);
    EXPECT_EQ(scan.PeakMZ, c.mzs);
    EXPECT_EQ(scan.PeakIntensity, c.intensities);
  }
}

TEST(LoadMZXML, NestedScansTakeTheEnclosingScanAsParent) {
  Read r;
  read(
      r,
      mzxml(
          "<scan num=\"10\" msLevel=\"1\" msInstrumentID=\"LCQ\" basePeakMz=\"\">\n"
          "  <scan num=\"11\" msLevel=\"2\"><precursorMz>500</precursorMz></scan>\n"
          "  <scan num=\"12\" msLevel=\"2\"><precursorMz precursorScanNum=\"4\">501</precursorMz>\n"
          "    <scan num=\"13\" msLevel=\"3\"/></scan>\n</scan>\n<scan num=\"14\" "
          "msLevel=\"\"/>\n"));
  // Five scans, the one with an empty msLevel included, plus slot 0.
  ASSERT_EQ(r.state.LScanTable.size(), 6u);
  // Scan 11 takes its enclosing scan 10 as parent. Scan 12 keeps its explicit precursorScanNum 4
  // despite the nesting, and scan 13 takes 12. The top-level scans 10 and 14 get 0.
  const int32_t parents[] = {0, 10, 4, 12, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.state.LScanTable[i + 1].ParentScan, parents[i]) << i;
  EXPECT_EQ(r.state.LScanTable[5].MSLevel, 0);  // an empty value counts as absent
  // Index 3 holds the "Scans:" line.
  EXPECT_EQ(r.host.lines[3], "Scans: 5");
}

TEST(LoadMZXML, BrokenInputNamesFileLineAndScan) {
  const std::string peaks = "<peaks precision=\"32\" byteOrder=\"network\" pairOrder=\"m/z-int\"";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {mzxml("<scan num=\"1\" msLevel=\"2\">").substr(0, 80), ":4: XML error: unclosed token"},
      {mzxml("<scan num=\"5\">\n" + peaks + ">AB*D</peaks></scan>"),
       ":5: scan 5: peaks are not Base64"},
      {mzxml("<scan num=\"5\">\n" + peaks + " compressionType=\"zlib\">QUJD</peaks></scan>"),
       ":5: scan 5: bad zlib data in peaks"},
      {mzxml("<scan num=\"5\">\n" + peaks + ">QUJD</peaks></scan>"),
       ":5: scan 5: peaks of 3 bytes are not a whole number of 32-bit values"},
      {mzxml("<scan num=\"5\" basePeakMz=\"12x\"/>"),
       ":4: scan 5: '12x' is not a valid floating point value"},
      {mzxml("<scan num=\"x\"/>"), ":4: scan 0: '' is not a valid integer value"},
      {mzxml("<scan num=\"5\" retentionTime=\"PTxS\"/>"),
       ":4: scan 5: 'PTxS' is not a valid floating point value"},
  };
  // readError has already cut the path, so only the line and message are compared.
  for (const Case& c : cases) EXPECT_EQ(readError(c.text), c.error) << c.text;
  TempDir dir;
  Read r;
  // A file that does not exist also throws Error.
  EXPECT_THROW(LoadMZXML(r.state, dir.file("missing.mzXML"), r.host), Error);
}

TEST(LoadMZXML, AHundredMegabyteLineEndsInAClearError) {
  std::string text =
      "<mzXML><scan num=\"7\" msLevel=\"1\"><peaks precision=\"32\" pairOrder=\"m/z-int\">";
  text.append(100 << 20, 'A');
  EXPECT_EQ(readError(text), ":1: scan 7: XML error: no closing tag for element 'peaks'");
  text = "<mzXML><scan num=\"7\" basePeakMz=\"";
  text.append(100 << 20, '1');
  // Here the scan tag itself never closes, and the message names no scan.
  EXPECT_EQ(readError(text), ":1: XML error: unclosed token");
}

TEST(BatchConvert, AFailingFileEndsTheBatchAndKeepsEarlierOutputs) {
  TempDir dir;
  const std::string good = dir.write("a.mzXML", mzxml("<scan num=\"1\" msLevel=\"1\"/>"));
  const std::string bad =
      dir.write("b.mzXML", mzxml("<scan num=\"1\" msLevel=\"x1\" basePeakMz=\"?\"/>"));
  const std::string later = dir.write("c.mzXML", mzxml("<scan num=\"1\" msLevel=\"1\"/>"));
  ConverterState state;
  RecordingHost host;
  try {
    Button2Click(state, ConverterSettings{}, {good, bad, later}, host);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), bad + ":4: scan 1: '?' is not a valid floating point value");
  }
  // Outputs are named "<input>.MGX". The first file is written before the second fails, and
  // nothing is written for the failing file or the one after it.
  EXPECT_TRUE(std::filesystem::exists(good + ".MGX"));
  EXPECT_FALSE(std::filesystem::exists(bad + ".MGX"));
  EXPECT_FALSE(std::filesystem::exists(later + ".MGX"));
  // The final "All done !" message is not reached.
  EXPECT_NE(host.lines.back(), "[message] All done !");
}

TEST(PostProcessing, DropsWeakPeaksAndComputesRelativeIntensities) {
  ConverterState state;
  state.LScanTable.resize(3);
  LTscan& scan = state.LScanTable[1];
  scan.MSLevel = 2;
  // Traced: only (100, 2000) and (12, 11) have both m/z and intensity above 10, and the expected
  // result keeps just those, in order, after slot 0.
  scan.PeakMZ = {0, 0, 50, 100, 0, 12, 10, 20};
  scan.PeakIntensity = {0, 0, 5, 2000, 0, 11, 500, 10};
  state.LScanTable[2].MSLevel = 1;
  state.LScanTable[2].PeakMZ = {0, 100};
  state.LScanTable[2].PeakIntensity = {0, 9.5};
  RecordingHost host;
  RemoveZeroValues(state, host);
  EXPECT_EQ(scan.PeakMZ, (std::vector<double>{0, 100, 12}));
  EXPECT_EQ(scan.PeakIntensity, (std::vector<double>{0, 2000, 11}));
  EXPECT_TRUE(state.LScanTable[2].PeakMZ == std::vector<double>{0});  // 9.5 is not above 10

  // The highest intensity is 200, so 20 becomes 10 and 40 becomes 20 in relative terms.
  scan.PeakIntensity = {0, 20, 40, 200};
  state.LScanTable[2].PeakIntensity = {0, 9.5};
  ComputeRelPeakIntensity(state, host);
  EXPECT_EQ(scan.HighestIntensity, 200);
  EXPECT_EQ(scan.RelPeakInt(1), 10);
  EXPECT_EQ(scan.RelPeakInt(2), 20);
  EXPECT_EQ(scan.RelPeakInt(3), 100);
  // The level-1 scan, holding only an intensity of 9.5, is expected to be marked ignored by this
  // step.
  EXPECT_TRUE(state.LScanTable[2].IgnoreScan);

  ComputeRelPrecInt(state, host);  // no precursor intensity anywhere
  // Each step logs "Now:" before its work and "Done:" after it. The precursor step ends with an
  // error line instead, since no scan has a precursor intensity.
  EXPECT_EQ(host.lines, (Lines{"Now: Removing zero values", "Done: Removing zero values",
                               "Now: Computing relative peak intensities",
                               "Done: Computing relative peak intensities",
                               "Now: Computing relative precursor intensities",
                               "Error: something not right with the precursor intensities"}));
}

TEST(IsotopeCorrection, MovesThePrecursorOneIsotopeStepDown) {
  struct Case {
    const char* name;
    std::vector<double> mzs;
    std::vector<double> intensities;
    int32_t charge;
    double corrected;
  };
  // The target is 500 minus the constant / 2, about 499.496. The threshold is max(4000/2, 1000) =
  // 2000. 499.40 lies 0.096 away, and 499.496 is within 0.05 with 6000 above 2000, so the
  // precursor moves. With 1500 it is passed over, and 500.0 is neither near the target nor above
  // 500, so nothing moves.
  const Case cases[] = {
      {"the second peak is within 0.05 of the target",
       {0, 499.40, 499.496, 500.0},
       {0, 5000, 6000, 9000},
       2,
       499.496},
      {"passed over when not above half the precursor",
       {0, 499.40, 499.496, 500.0},
       {0, 5000, 1500, 9000},
       2,
       500},
      {"a peak above the precursor ends the search", {0, 500.2, 499.496}, {0, 5000, 6000}, 2, 500},
      {"no charge: left as it is", {0, 499.496}, {0, 6000}, 0, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConverterState state;
    state.LScanTable.resize(3);
    LTscan& survey = state.LScanTable[1];
    survey.Scanno = 1;
    survey.MSLevel = 1;
    survey.PeakMZ = c.mzs;
    survey.PeakIntensity = c.intensities;
    LTscan& scan = state.LScanTable[2];
    scan.Scanno = 2;
    scan.MSLevel = 2;
    scan.ParentScan = 1;
    scan.PrecursorMZ = 500;
    scan.PrecursorCharge = c.charge;
    scan.PrecursorIntensity = 4000;
    RecordingHost host;
    IsotopeCorrection(state, host);
    EXPECT_EQ(scan.PrecursorMZ, c.corrected);
    const bool moved = c.corrected != 500;
    EXPECT_EQ(host.lines.back(),
              std::string("Corrected ") + (moved ? "1" : "0") + " parent isotopes.");
    if (moved) {
      // The mass is recomputed from the new m/z: m/z times charge, minus charge times the
      // constant.
      EXPECT_EQ(scan.PrecursorMass, 499.496 * 2 - 2 * 1.0078250169754028);
      // The title records the precursor m/z from before the correction.
      EXPECT_EQ(scan.Title, "(Parent mass corrected from 500) ");
    }
  }
}

// The correction as first written: each scan walks its survey's peaks in order.
std::vector<double> literalCorrected(const ConverterState& state) {
  std::vector<double> precursors;
  for (const LTscan& scan : state.LScanTable) {
    double mz = scan.PrecursorMZ;
    const LTscan* survey = nullptr;
    // The last slot whose Scanno equals ParentScan wins. Slot 0 is skipped.
    for (size_t s = 1; s < state.LScanTable.size(); ++s) {
      if (state.LScanTable[s].Scanno == scan.ParentScan) survey = &state.LScanTable[s];
    }
    // Only MS/MS scans with a parent, a positive intensity, a nonzero charge and a survey found
    // are moved. Other slots keep their m/z, so the result has one entry per slot, slot 0
    // included.
    if (scan.MSLevel > 1 && scan.ParentScan > 0 && scan.PrecursorIntensity > 0 &&
        scan.PrecursorCharge != 0 && survey != nullptr) {
      const double target = scan.PrecursorMZ - 1.0078250169754028 / scan.PrecursorCharge;
      // An infinite intensity gives an infinite threshold that no finite peak exceeds. A NaN
      // intensity already failed the > 0 test.
      const double threshold = std::max(scan.PrecursorIntensity / 2, 1000.0);
      for (size_t j = 0; j < survey->PeakMZ.size(); ++j) {
        // Written as "not above", so NaN intensities are skipped as well.
        if (!(survey->PeakIntensity[j] > threshold)) continue;
        if (std::fabs(target - survey->PeakMZ[j]) <= 0.05) {
          mz = survey->PeakMZ[j];
          break;
        }
        // The walk stops at the first strong peak above the precursor m/z, even if a later peak
        // would match the target.
        if (survey->PeakMZ[j] > scan.PrecursorMZ) break;
      }
    }
    precursors.push_back(mz);
  }
  return precursors;
}

TEST(IsotopeCorrection, GivesTheResultOfTheLiteralWalk) {
  // Surveys of unsorted peaks with few and many scans each, on grids where differences
  // meet the tolerance and intensities the thresholds; now and then a value that is no
  // number or infinite.
  std::mt19937 random(11);
  // About one draw in forty is NaN and one infinite. The rest fall on a grid of steps points, step
  // apart, starting at base.
  const auto value = [&random](double base, double step, int steps) {
    switch (random() % 40) {
      case 0:
        return std::nan("");
      case 1:
        return std::numeric_limits<double>::infinity();
      default:
        return base + step * static_cast<double>(random() % static_cast<uint32_t>(steps));
    }
  };
  // Even rounds give up to 3 MS/MS scans per survey and odd rounds up to 59.
  for (int round = 0; round < 200; ++round) {
    ConverterState state;
    state.LScanTable.resize(1);
    for (int32_t survey = 1; survey <= 3; ++survey) {
      LTscan& ms = state.LScanTable.emplace_back();
      ms.Scanno = survey;
      ms.MSLevel = 1;
      for (size_t j = random() % 40; j > 0; --j) {
        ms.PeakMZ.push_back(value(499.5, 0.005, 200));
        ms.PeakIntensity.push_back(value(0, 500, 10));
      }
      for (size_t k = random() % (round % 2 == 0 ? 4 : 60); k > 0; --k) {
        LTscan& scan = state.LScanTable.emplace_back();
        // All MS/MS scans share Scanno 100, so none matches a parent number. Parents range from 0
        // to 3, and 0 means none.
        scan.Scanno = 100;
        scan.MSLevel = 2;
        scan.ParentScan = static_cast<int32_t>(random() % 4);
        scan.PrecursorMZ = value(499.5, 0.005, 200);
        // High charges put the target so close that a peak can be near it and above.
        const int32_t charges[] = {0, 1, 2, 3, 25, 40};
        scan.PrecursorCharge = charges[random() % 6];
        scan.PrecursorIntensity = value(0, 1000, 10);
      }
    }
    // Computed first, because IsotopeCorrection changes the table in place.
    const std::vector<double> expected = literalCorrected(state);
    RecordingHost host;
    IsotopeCorrection(state, host);
    for (size_t s = 0; s < expected.size(); ++s) {
      const double found = state.LScanTable[s].PrecursorMZ;
      // NaN never compares equal, so NaN on both sides is accepted separately.
      ASSERT_TRUE(found == expected[s] || (std::isnan(found) && std::isnan(expected[s])))
          << round << " " << s << ": " << found << " " << expected[s];
    }
  }
}

TEST(BatchSave, WritesEachScanAndItsStrongPeaks) {
  ConverterState state;
  state.LScanTable.resize(4);
  LTscan& survey = state.LScanTable[1];
  survey.Scanno = 1;
  survey.MSLevel = 1;
  survey.Polarity = "+";
  survey.RETNtime = 12.5;
  LTscan& msms = state.LScanTable[2];
  msms.Scanno = 2;
  msms.MSLevel = 2;
  msms.PrecursorMZ = 445.123456;
  msms.PrecursorIntensity = 2.5e5;
  msms.PrecursorCharge = 2;
  msms.Polarity = "+";
  msms.RETNtime = 13.5;
  msms.BasePeakMZ = 100.5;
  msms.BasePeakIntensity = 1234.5;
  msms.TotalIonCount = 99;
  msms.ParentScan = 1;
  msms.PeakMZ = {0, 100.5, 100, 200.25, 300, 400};
  msms.PeakIntensity = {0, 12, 5000, 1234.5678, 9, 9.99};
  msms.HighestIntensity = 1000;    // 12 is 1.2 % of it
  state.LScanTable[3].Scanno = 3;  // level 0: not written, but said
  TempDir dir;
  RecordingHost host;
  const std::string input = dir.file("run1.mzXML");
  BatchSave(state, input, host);
  // The level-0 scan is left out of the file and counted in the "Skipped" line.
  EXPECT_EQ(host.lines,
            (Lines{"saving file as: " + input + ".MGX", "Skipped 1 scans without an MS level"}));
  // Rounding follows the expected text. Retention times 12.5 and 13.5 become 12 and 14, and base
  // intensity 1234.5 becomes 1234. The precursor 445.123456 is shown as 445.12346, and 1234.5678
  // as 1234.568. Of the five peaks, only the two with 12 and 1234.5678 are expected in the output.
  EXPECT_EQ(test::readFile(input + ".MGX"),
            test::joinLines({"BEGIN IONS",
                             "SCANS=1",
                             "MS LEVEL=1",
                             "POLARITY=\"+\"",
                             "TITLE=Scan 1; level: 1; Precursor: ; Charge: 0+",
                             "RTINSECONDS=12",
                             "PEPMASS=0 0",
                             "CHARGE=0",
                             "BASE PEAK=",
                             "BASE INTENSITY=0",
                             "TIC=0",
                             "PARENT SCAN=0",
                             "END IONS",
                             "",
                             "BEGIN IONS",
                             "SCANS=2",
                             "MS LEVEL=2",
                             "POLARITY=\"+\"",
                             "TITLE=Scan 2; level: 2; Precursor: 445.12346; Charge: 2+",
                             "RTINSECONDS=14",
                             "PEPMASS=445.12346 250000",
                             "CHARGE=2",
                             "BASE PEAK=100.5",
                             "BASE INTENSITY=1234",
                             "TIC=99",
                             "PARENT SCAN=1",
                             "100.5 12 0",
                             "200.25 1234.568 0",
                             "END IONS",
                             ""}));
}

TEST(BatchSave, ValuesFarBeyondSinglePrecisionAreWrittenInFull) {
  // Lines of over 600 characters, more of them than one block of lines holds.
  ConverterState state;
  state.LScanTable.resize(2);
  LTscan& msms = state.LScanTable[1];
  msms.Scanno = 1;
  msms.MSLevel = 2;
  // Slot 0 plus 100 peaks at the largest double.
  msms.PeakMZ.assign(101, std::numeric_limits<double>::max());
  msms.PeakIntensity.assign(101, 1e308);
  msms.HighestIntensity = 1e308;
  TempDir dir;
  RecordingHost host;
  const std::string input = dir.file("huge.mzXML");
  BatchSave(state, input, host);
  const std::string text = test::readFile(input + ".MGX");
  // Written in full digits, with no exponent: the largest double has 309 digits (17 + 292 zeros),
  // and 1e308 shows as 1 followed by 308 zeros.
  const std::string line =
      "17976931348623157" + std::string(292, '0') + " 1" + std::string(308, '0') + " 0\r\n";
  std::string peaks;
  for (int k = 0; k < 100; ++k) peaks += line;
  // 15 is the length of "PARENT SCAN=0\r\n", so the peak lines start right after it.
  const size_t first = text.find("PARENT SCAN=0\r\n") + 15;
  EXPECT_EQ(text.substr(first), peaks + "END IONS\r\n\r\n");
}

TEST(BatchSave, AnMsmsScanWithoutPrecursorHasPepmassZero) {
  ConverterState state;
  state.LScanTable.resize(3);
  for (size_t s = 1; s < 3; ++s) {
    state.LScanTable[s].Scanno = static_cast<int32_t>(s);
    state.LScanTable[s].MSLevel = 2;
    state.LScanTable[s].PrecursorIntensity = 120053;
  }
  // Both precursors come out as nothing, so the title's precursor is empty. PEPMASS starts with 0
  // but keeps the intensity.
  state.LScanTable[2].PrecursorMZ = 0.000004;  // rounds to nothing too
  TempDir dir;
  RecordingHost host;
  BatchSave(state, dir.file("a.mzXML"), host);
  const std::string text = test::readFile(dir.file("a.mzXML.MGX"));
  for (const char* number : {"1", "2"}) {
    const std::string title = "TITLE=Scan " + std::string(number) + "; level: 2; Precursor: ; ";
    EXPECT_NE(text.find(title + "Charge: 0\r\nRTINSECONDS=0\r\nPEPMASS=0 120053\r\n"),
              std::string::npos)
        << text;
  }
  // No "Skipped" line is logged when every scan has an MS level.
  EXPECT_EQ(host.lines, Lines{"saving file as: " + dir.file("a.mzXML") + ".MGX"});
}

TEST(BatchConvert, ScansWithoutAnMsLevelAreCountedWhenSaved) {
  // The test is skipped when the real-data folder or this file is absent.
  const std::string real = test::realDataDir().empty()
                               ? std::string()
                               : (test::realDataDir() / "empty_msLevel_tag.mzXML").string();
  if (real.empty() || !std::filesystem::exists(real)) GTEST_SKIP() << "no real data";
  TempDir dir;
  const std::string copy = dir.file("empty_msLevel_tag.mzXML");
  // Converting a copy keeps the .MGX output out of the data folder.
  std::filesystem::copy_file(real, copy);
  ConverterState state;
  RecordingHost host;
  BatchConvert(state, ConverterSettings{}, {copy}, host);
  const auto saving =
      std::find(host.lines.begin(), host.lines.end(), "saving file as: " + copy + ".MGX");
  ASSERT_LT(saving + 1, host.lines.end());
  EXPECT_EQ(*(saving + 1), "Skipped 8 scans without an MS level");
  const std::string text = test::readFile(copy + ".MGX");
  size_t written = 0;
  for (size_t at = text.find("BEGIN IONS"); at != std::string::npos;
       at = text.find("BEGIN IONS", at + 1)) {
    ++written;
  }
  // Counting "BEGIN IONS" blocks shows only two scans were written.
  EXPECT_EQ(written, 2u);
}

TEST(BatchConvert, ReportsUnsupportedFilesAndConvertsTheOthers) {
  TempDir dir;
  // The refusal message shows the type as ".mzdata", without ".gz" and in lower case, while
  // "b.MZXML" is still read as mzXML. The batch carries on past both refused files.
  const std::string other = dir.write("a.mzData.gz", test::gzipped("<mzData/>"));
  const std::string noDot = dir.write("plain", "x");
  const std::string input =
      dir.write("b.MZXML", mzxml("<scan num=\"1\" msLevel=\"1\" basePeakIntensity=\"100\"/>\n"
                                 "<scan num=\"2\" msLevel=\"2\"><precursorMz "
                                 "precursorIntensity=\"50\">400</precursorMz></scan>\n"));
  ConverterState state;
  RecordingHost host;
  ConverterSettings settings;
  Button2Click(state, settings, {other, noDot, input}, host);
  // Refused files get no output.
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.mzData.MGX")));
  EXPECT_TRUE(std::filesystem::exists(input + ".MGX"));
  // Expected order: the inputs, then per file an index and "Loading file". For mzXML, the reader's
  // lines follow, then precursor intensities before peak intensities, isotope correction, saving,
  // and the final message.
  EXPECT_EQ(host.lines, (Lines{other,
                               noDot,
                               input,
                               "batch processing: ",
                               "0 : " + other,
                               "Loading file: " + other,
                               "[message] file type: .mzdata is not yet supported.",
                               "1 : " + noDot,
                               "Loading file: " + noDot,
                               "[message] file type:  is not yet supported.",
                               "2 : " + input,
                               "Loading file: " + input,
                               "Loading MZXML file",
                               "File: " + input,
                               "Lines: 7",
                               "Scans: 2",
                               "all done",
                               "Status: All done!",
                               "Now: Removing zero values",
                               "Done: Removing zero values",
                               "Computing Relative precursor intensity",
                               "Now: Computing relative precursor intensities",
                               "Done: Computing relative precursor intensities",
                               "Computing relative peak intensity",
                               "Now: Computing relative peak intensities",
                               "Done: Computing relative peak intensities",
                               "Correcting isotopes",
                               "Refining Precursor isotopes.",
                               "Corrected 0 parent isotopes.",
                               "Saving file",
                               "saving file as: " + input + ".MGX",
                               "All done",
                               "[message] All done !"}));
  // With CbAutoCorrect off, the isotope step is left out. The same state is reused from the first
  // run.
  settings.CbAutoCorrect = false;
  host.lines.clear();
  BatchConvert(state, settings, {input}, host);
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "Correcting isotopes"), 0);
}

TEST(BatchConvert, SeveralJobsWriteAndLogAsOneJobDoes) {
  const auto runWith = [](int jobs, std::vector<std::string>& outputs) {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
      std::string scans;
      for (int s = 1; s <= 20 * (4 - i); ++s) {
        // The files hold 80, 60, 40 and 20 scans, every fifth a level-1 scan, followed by a text
        // file that is refused.
        scans += "<scan num=\"" + std::to_string(s) + "\" msLevel=\"" + (s % 5 == 1 ? "1" : "2") +
                 "\"><peaks precision=\"32\" byteOrder=\"network\" pairOrder=\"m/z-int\">" +
                 encodeBase64(packed<float>({150.0 + s, 1000.0 + s, 300.5, 20.0 * s})) +
                 "</peaks></scan>\n";
      }
      files.push_back(dir.write("f" + std::to_string(i) + ".mzXML", mzxml(scans)));
    }
    files.push_back(dir.write("notes.txt", "x"));
    ConverterState state;
    RecordingHost host;
    // The last argument is the number of jobs.
    Button2Click(state, ConverterSettings{}, files, host, jobs);
    for (int i = 0; i < 4; ++i)
      outputs.push_back(test::readFile(files[static_cast<size_t>(i)] + ".MGX"));
    // Each run uses its own folder, so the log is taken through logWithoutTime with that folder's
    // path.
    return host.logWithoutTime(dir.path().string());
  };
  std::vector<std::string> one;
  std::vector<std::string> three;
  // Three jobs must give the same log, in the same order, and the same outputs as one job.
  EXPECT_EQ(runWith(3, three), runWith(1, one));
  EXPECT_EQ(three, one);
}

// The first peaks element of a file, decoded here without the reader.
std::vector<double> firstPeakValues(const std::string& text) {
  const size_t open = text.find("<peaks");
  const size_t close = text.find('>', open);
  // The tag runs from "<peaks" up to '>', so the attribute checks below search only this element.
  const std::string tag = text.substr(open, close - open);
  const size_t end = text.find("</peaks>", close);
  std::string encoded;
  for (char c : text.substr(close + 1, end - close - 1)) {
    // Base64 text may span lines; whitespace is dropped before decoding.
    if (!std::isspace(static_cast<unsigned char>(c))) encoded += c;
  }
  std::string bytes;
  EXPECT_TRUE(decodeBase64(encoded, bytes));
  if (tag.find("zlib") != std::string::npos) {
    // The buffer is fifty times the compressed size plus 1024 bytes. uncompress sets size to the
    // number of bytes it produced.
    std::string inflated(bytes.size() * 50 + 1024, '\0');
    uLongf size = inflated.size();
    uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
               reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    bytes = inflated.substr(0, size);
  }
  const bool wide = tag.find("precision=\"64\"") != std::string::npos;
  std::vector<double> values;
  // Values are assembled big-endian, four or eight bytes at a time. A tail too short for one value
  // is ignored.
  for (size_t i = 0; i + (wide ? 8 : 4) <= bytes.size(); i += wide ? 8 : 4) {
    if (wide) {
      uint64_t raw = 0;
      for (int k = 0; k < 8; ++k)
        raw = raw << 8 | static_cast<uint8_t>(bytes[i + static_cast<size_t>(k)]);
      double value;
      // memcpy reinterprets the assembled bits as a floating point value.
      std::memcpy(&value, &raw, sizeof value);
      values.push_back(value);
    } else {
      uint32_t raw = 0;
      for (int k = 0; k < 4; ++k)
        raw = raw << 8 | static_cast<uint8_t>(bytes[i + static_cast<size_t>(k)]);
      float value;
      std::memcpy(&value, &raw, sizeof value);
      values.push_back(value);
    }
  }
  return values;
}

TEST(BatchConvert, RealFilesConvertAndFilter) {
  for (const std::string& path : test::realFiles(".mzXML")) {
    SCOPED_TRACE(path);
    TempDir dir;
    const std::string copy = dir.file(std::filesystem::path(path).filename().string());
    std::filesystem::copy_file(path, copy);
    const std::string text = test::readFile(copy);
    Read r;
    LoadMZXML(r.state, copy, r.host);
    // As many slots as scan elements (scanOrigin and the like aside).
    size_t scans = 0;
    for (size_t at = text.find("<scan"); at != std::string::npos; at = text.find("<scan", at + 5)) {
      // Counts "<scan" followed by whitespace or '>', which leaves out scanOrigin.
      scans += std::isspace(static_cast<unsigned char>(text[at + 5])) || text[at + 5] == '>';
    }
    EXPECT_EQ(r.state.LScanTable.size(), scans + 1);
    // The first retention time in seconds and the first precursor m/z, read here by hand.
    const size_t rt = text.find("retentionTime=\"PT");
    // 17 is the length of retentionTime="PT. Only a value ending in S is compared.
    if (rt != std::string::npos && text[text.find('"', rt + 17) - 1] == 'S') {
      const double seconds = std::strtod(text.c_str() + rt + 17, nullptr);
      EXPECT_EQ(r.state.LScanTable[1].RETNtime, seconds);
    }
    size_t precursor = text.find("<precursorMz");
    if (precursor != std::string::npos) {
      // The last precursor element of that scan gives its m/z.
      const size_t scanEnd =
          std::min(text.find("</scan>", precursor), text.find("<scan", precursor));
      for (size_t next; (next = text.find("<precursorMz", precursor + 1)) < scanEnd;)
        precursor = next;
      const size_t value = text.find('>', precursor) + 1;
      const double mz = std::strtod(text.c_str() + value, nullptr);
      const auto withPrecursor = std::find_if(r.state.LScanTable.begin(), r.state.LScanTable.end(),
                                              [](const LTscan& scan) { return scan.MSLevel > 1; });
      // Compared with the first slot whose MSLevel is above 1.
      if (mz > 0 && withPrecursor != r.state.LScanTable.end()) {
        EXPECT_EQ(withPrecursor->PrecursorMZ, mz);
      }
    }
    const std::vector<double> values = firstPeakValues(text);
    const LTscan* first = nullptr;
    for (const LTscan& scan : r.state.LScanTable) {
      if (!scan.PeakMZ.empty()) {
        first = &scan;
        break;
      }
    }
    if (!values.empty()) {
      ASSERT_NE(first, nullptr);
      for (size_t k = 0; k < values.size(); ++k) {
        // Even k are m/z and odd k intensities, and k/2+1 skips the leading 0 slot. For example, k
        // = 3 reads PeakIntensity[2].
        EXPECT_EQ((k % 2 == 0 ? first->PeakMZ : first->PeakIntensity)[k / 2 + 1], values[k]) << k;
      }
    }
    ConverterState state;
    RecordingHost host;
    // A full conversion follows. The filter then reads the .MGX with MGX input on and MGF off.
    BatchConvert(state, ConverterSettings{}, {copy}, host);
    FilterState filtered;
    lists::PeakListState list;
    FilterSettings mgx;
    mgx.RbMGX = true;
    mgx.RbMGF = false;
    EXPECT_NO_THROW(filter::BStartClick(filtered, mgx, list, {copy + ".MGX"}, host));
    // The filter's output sits in the same folder, named "Dynamic_" plus the input's file name
    // plus ".MGX".
    EXPECT_TRUE(std::filesystem::exists(
        dir.file("Dynamic_" + std::filesystem::path(copy).filename().string() + ".MGX.MGX")));
  }
}

}  // namespace
}  // namespace orbenal::convert
