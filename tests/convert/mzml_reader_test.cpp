/*
 * Tests the mzML reader by building small mzML documents from string helpers, writing each one
 * into a temporary directory and running LoadMZML on it. The checks then look at the filled
 * LScanTable slots, the lines logged to the RecordingHost, or the error text with the path
 * replaced by FILE. The batch tests run Button2Click or BatchConvert over several files, plain or
 * gzipped, and compare or count the .MGX outputs. A real-data folder, when present, checks known
 * slots of published files and cross-checks their first arrays against an independent decoding.
 * Everything about Numpress is compiled only when ORBENAL_NUMPRESS is defined.
 */
#include "convert/mzml_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#ifdef ORBENAL_NUMPRESS
#include <libmsnumpress/MSNumpress.hpp>
#endif

#include "convert/base64.h"
#include "convert/conversion_run.h"
#include "core/error.h"
#include "support/test_support.h"

namespace orbenal::convert {
namespace {

using test::RecordingHost;
using test::TempDir;
#ifdef ORBENAL_NUMPRESS
namespace numpress = ms::numpress::MSNumpress;
#endif

// Builds one cvParam line under the MS cvRef with a fixed name of n; the unitAccession attribute
// is written only when unit is non-empty, so an empty unit gives a term without a unit.
std::string cv(const std::string& accession, const std::string& value = "",
               const std::string& unit = "") {
  return "<cvParam cvRef=\"MS\" accession=\"" + accession + "\" name=\"n\" value=\"" + value +
         "\"" + (unit.empty() ? "" : " unitAccession=\"" + unit + "\"") + "/>\n";
}

// Little-endian values of type T.
template <typename T>
std::string littleEndian(const std::vector<double>& values) {
  std::string bytes;
  for (double value : values) {
    // For integer T the cast truncates toward zero, so 100.25 would be stored as 100; for float it
    // rounds to single precision.
    const T stored = static_cast<T>(value);
    bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
  }
  return bytes;
}

// The encodedLength of 0 is never the real Base64 length, so the passing tests show that the
// reader does not check it; any attributes are pasted in raw and must begin with a space.
std::string array(const std::string& kind, const std::string& terms, const std::string& bytes,
                  const std::string& attributes = "") {
  return "<binaryDataArray encodedLength=\"0\"" + attributes + ">\n" + cv(kind) + terms +
         "<binary>" + encodeBase64(bytes) + "</binary>\n</binaryDataArray>\n";
}

std::string mzArray(const std::vector<double>& values) {
  return array("MS:1000514", cv("MS:1000523"), littleEndian<double>(values));
}

std::string intensityArray(const std::vector<double>& values) {
  return array("MS:1000515", cv("MS:1000521"), littleEndian<float>(values));
}

// The peaks count becomes defaultArrayLength, which the reader compares with the decoded array
// lengths; extra attributes must begin with a space, as in " index=\"6\"".
std::string spectrum(const std::string& id, const std::string& inside, int peaks = 0,
                     const std::string& attributes = "") {
  return "<spectrum id=\"" + id + "\" defaultArrayLength=\"" + std::to_string(peaks) + "\"" +
         attributes + ">\n" + inside + "</spectrum>\n";
}

// Writes the MS:1000511 term that the cases below treat as the spectrum's MS level.
std::string level(int msLevel) { return cv("MS:1000511", std::to_string(msLevel)); }

// An indexed document: the parameter groups, the spectra, a chromatogram whose arrays
// would not decode, and an index that is not XML at all.
std::string mzml(const std::string& spectra, const std::string& groups = "") {
  // The spectrumList count of 99 never matches the spectra given, and the text after </mzML> is
  // not XML, so every successful load shows that the reader ignores the count and stops at </mzML>
  // without reading the index.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<indexedmzML xmlns=\"http://psi.hupo.org/ms/mzml\">\n<mzML version=\"1.1.0\">\n"
         "<referenceableParamGroupList count=\"1\">\n" +
         groups + "</referenceableParamGroupList>\n<run id=\"r\">\n<spectrumList count=\"99\">\n" +
         spectra +
         "</spectrumList>\n<chromatogramList count=\"1\">\n<chromatogram id=\"tic\" "
         "defaultArrayLength=\"5\">\n<binaryDataArrayList count=\"1\">\n" +
         array("MS:1000514", cv("MS:1000523"), "x") +
         "</binaryDataArrayList>\n</chromatogram>\n</chromatogramList>\n</run>\n</mzML>\n"
         "<indexList count=\"1\"><index name=\"spectrum\"><offset idRef=\"x\">12</offset>"
         "<<broken & not XML";
}

// Keeps the state and the host of one load together, so a test can inspect both after load
// returns.
struct Read {
  ConverterState state;
  RecordingHost host;
};

// Returns an empty string on success, or else the thrown message; the temporary directory and its
// file exist only for the duration of this call.
std::string load(Read& r, const std::string& text, const std::string& name = "in.mzML") {
  TempDir dir;
  const std::string path = dir.write(name, text);
  try {
    LoadMZML(r.state, path, r.host);
  } catch (const Error& e) {
    // Relies on the message starting with the full path, which is then replaced by FILE so that
    // expected texts do not depend on the temporary directory.
    return std::string(e.what()).replace(0, path.size(), "FILE");
  }
  return "";
}

TEST(LoadMZML, LogsLikeTheMzxmlReaderAndSkipsChromatogramsAndIndex) {
  Read r;
  const std::string text = mzml(spectrum("scan=1", level(1)) + spectrum("scan=2", level(2)));
  EXPECT_EQ(load(r, text), "");
  // Three slots for two spectra, because slot 0 is kept in front of the first spectrum.
  ASSERT_EQ(r.state.LScanTable.size(), 3u);
  EXPECT_EQ(r.host.lines[0], "Loading MZML file");
  EXPECT_EQ(r.host.lines[2], "Lines: 27");  // the line of </mzML>
  EXPECT_EQ(r.host.lines[3], "Scans: 2");
  EXPECT_EQ(r.host.lines[4], "all done");
}

// The fields of the last spectrum of each document.
struct Expected {
  // A zero or an empty string means the reader is expected to leave that field at its default.
  int32_t Scanno = 0;
  int32_t MSLevel = 0;
  double RETNtime = 0;
  double PrecursorMZ = 0;
  double PrecursorIntensity = 0;
  int32_t PrecursorCharge = 0;
  int32_t ParentScan = 0;
  std::string FragType = "";
  std::string Polarity = "";
};

TEST(LoadMZML, FillsEachSlotByTheRulesForSpectra) {
  const std::string survey = spectrum("scan=10", level(1));
  const std::string child = spectrum("scan=11", level(2));
  const std::string ms1Group =
      "<referenceableParamGroup id=\"ms1\">\n" + cv("MS:1000579") + cv("MS:1000129") +
      "</referenceableParamGroup>\n<referenceableParamGroup id=\"three\">\n" + level(3) +
      "</referenceableParamGroup>\n";
  // Builds a precursorList with a single precursor that holds an isolation window, one selected
  // ion and an activation, each filled from the given cvParam text.
  const auto precursor = [](const std::string& attributes, const std::string& window,
                            const std::string& ion, const std::string& activation = "") {
    return "<precursorList count=\"1\">\n<precursor" + attributes + ">\n<isolationWindow>\n" +
           window + "</isolationWindow>\n<selectedIonList count=\"1\">\n<selectedIon>\n" + ion +
           "</selectedIon>\n</selectedIonList>\n<activation>\n" + activation +
           "</activation>\n</precursor>\n</precursorList>\n";
  };
  // A scanList with one scan that carries only the MS:1000016 start-time term, with the unit taken
  // from the unit argument.
  const auto startTime = [](const std::string& value, const std::string& unit) {
    return "<scanList count=\"1\">\n<scan>\n" + cv("MS:1000016", value, unit) +
           "</scan>\n</scanList>\n";
  };
  struct Case {
    const char* name;
    std::string spectra;
    std::string groups;
    Expected last;
  };
  // Worked examples: 1.5 minutes gives 1.5 × 60 = 90 s, 0.5 hours gives 0.5 × 3600 = 1800 s, and
  // index 6 with no key in the id gives Scanno 7. In the unknown-spectrumRef case the parent is
  // scan 12, the latest spectrum whose level (2) is lower than 3.
  const Case cases[] = {
      {"a Thermo id",
       spectrum("controllerType=0 controllerNumber=1 scan=42", ""),
       "",
       {.Scanno = 42}},
      {"scan= without a digit: the next key", spectrum("scan=x scanId=7", ""), "", {.Scanno = 7}},
      {"keys are tried in order, not as they stand",
       spectrum("index=5 scan=9", ""),
       "",
       {.Scanno = 9}},
      {"a key inside another word is none",
       spectrum("subscan=3 spectrum=4", ""),
       "",
       {.Scanno = 4}},
      {"no key: index + 1",
       spectrum("sample=1 cycle=22", "", 0, " index=\"6\""),
       "",
       {.Scanno = 7}},
      {"no key and no index", spectrum("sample=1", ""), "", {}},
      {"minutes", spectrum("s", startTime("1.5", "UO:0000031")), "", {.RETNtime = 90}},
      {"hours", spectrum("s", startTime("0.5", "UO:0000032")), "", {.RETNtime = 1800}},
      {"seconds", spectrum("s", startTime(" 12.25 ", "UO:0000010")), "", {.RETNtime = 12.25}},
      {"no unit: seconds", spectrum("s", startTime("7", "")), "", {.RETNtime = 7}},
      {"only the first scan's time",
       spectrum("s", "<scanList count=\"2\">\n<scan/>\n<scan>\n" + cv("MS:1000016", "5") +
                         "</scan>\n</scanList>\n"),
       "",
       {}},
      {"MS1 term and polarity from a group",
       spectrum("s", "<referenceableParamGroupRef ref=\"ms1\"/>\n"),
       ms1Group,
       {.MSLevel = 1, .Polarity = "-"}},
      {"a group's term stands where its reference stands",
       spectrum("s", "<referenceableParamGroupRef ref=\"three\"/>\n" + level(2)),
       ms1Group,
       {.MSLevel = 3}},
      {"the first of two terms; the later one is not even read",
       spectrum("s", level(2) + cv("MS:1000511", "x")),
       "",
       {.MSLevel = 2}},
      {"an empty value is absent: the MS1 term decides",
       spectrum("s", cv("MS:1000511", " ") + cv("MS:1000579")),
       "",
       {.MSLevel = 1}},
      {"no MS level", spectrum("s", cv("MS:1000130")), "", {.Polarity = "+"}},
      {"the precursor's spectrumRef names the parent",
       survey + spectrum("scan=12", level(1)) + child +
           spectrum("scan=13",
                    level(3) + precursor(" spectrumRef=\"scan=10\"", cv("MS:1000827", "400.5"),
                                         cv("MS:1000744", "401.25") + cv("MS:1000042", "5e4") +
                                             cv("MS:1000041", "3"),
                                         cv("MS:1000422"))),
       "",
       {.Scanno = 13,
        .MSLevel = 3,
        .PrecursorMZ = 401.25,
        .PrecursorIntensity = 5e4,
        .PrecursorCharge = 3,
        .ParentScan = 10,
        .FragType = "HCD"}},
      {"an unknown spectrumRef: the latest lower level; isolation target; possible charge",
       survey + child + spectrum("scan=12", level(2)) +
           spectrum("scan=13",
                    level(3) + precursor(" spectrumRef=\"scan=99\"", cv("MS:1000827", "400.5"),
                                         cv("MS:1000633", "2") + cv("MS:1000633", "3"),
                                         cv("MS:1000045", "35") + cv("MS:1000133"))),
       "",
       {.Scanno = 13,
        .MSLevel = 3,
        .PrecursorMZ = 400.5,
        .PrecursorCharge = 2,
        .ParentScan = 12,
        .FragType = "CID"}},
      {"no spectrumRef, no lower level before",
       spectrum("scan=5", level(2)) + spectrum("scan=6", level(2) + precursor("", "", "")),
       "",
       {.Scanno = 6, .MSLevel = 2}},
      {"a spectrum without a level is no parent and has none",
       survey + spectrum("scan=11", "") + spectrum("scan=12", level(2)),
       "",
       {.Scanno = 12, .MSLevel = 2, .ParentScan = 10}},
      {"only the first precursor and its first selected ion",
       spectrum("scan=3", level(2) +
                              "<precursorList count=\"2\">\n<precursor>\n<selectedIonList>\n"
                              "<selectedIon>\n" +
                              cv("MS:1000744", "300") + "</selectedIon>\n<selectedIon>\n" +
                              cv("MS:1000041", "4") +
                              "</selectedIon>\n</selectedIonList>\n</precursor>\n<precursor>\n"
                              "<selectedIonList>\n<selectedIon>\n" +
                              cv("MS:1000744", "500") + cv("MS:1000041", "2") +
                              "</selectedIon>\n</selectedIonList>\n</precursor>\n</precursorList>\n"
                              "<productList>\n<product>\n<isolationWindow>\n" +
                              cv("MS:1000827", "600") +
                              "</isolationWindow>\n</product>\n</productList>\n"),
       "",
       {.Scanno = 3, .MSLevel = 2, .PrecursorMZ = 300}},
  };
  // Each case gets a fresh Read and document, and only the last slot is compared, so earlier
  // spectra in a case serve only as possible parents.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r;
    // An ASSERT here stops the whole test at the first case whose load fails, and SCOPED_TRACE
    // names that case.
    ASSERT_EQ(load(r, mzml(c.spectra, c.groups)), "");
    const LTscan& scan = r.state.LScanTable.back();
    EXPECT_EQ(scan.Scanno, c.last.Scanno);
    EXPECT_EQ(scan.MSLevel, c.last.MSLevel);
    EXPECT_EQ(scan.RETNtime, c.last.RETNtime);
    EXPECT_EQ(scan.PrecursorMZ, c.last.PrecursorMZ);
    EXPECT_EQ(scan.PrecursorIntensity, c.last.PrecursorIntensity);
    EXPECT_EQ(scan.PrecursorCharge, c.last.PrecursorCharge);
    EXPECT_EQ(scan.ParentScan, c.last.ParentScan);
    EXPECT_EQ(scan.FragType, c.last.FragType);
    EXPECT_EQ(scan.Polarity, c.last.Polarity);
  }
}

TEST(LoadMZML, SpectrumValuesAndTotalIonCurrent) {
  Read r;
  ASSERT_EQ(load(r, mzml(spectrum("scan=1",
                                  cv("MS:1000504", "445.5") + cv("MS:1000505", "1e5") +
                                      cv("MS:1000285", "2.5"),
                                  0))),
            "");
  // Slot 1 holds the only spectrum, because slot 0 comes before it.
  const LTscan& scan = r.state.LScanTable[1];
  EXPECT_EQ(scan.BasePeakMZ, 445.5);
  EXPECT_EQ(scan.BasePeakIntensity, 1e5);
  EXPECT_EQ(scan.TotalIonCount, 2);  // half to even
}

#ifdef ORBENAL_NUMPRESS
// Encodes with the Numpress library into a buffer of five bytes per value plus 16, and returns
// only the bytes that the encoder reports as written.
std::string numpressed(const std::vector<double>& values, char kind) {
  std::vector<unsigned char> bytes(values.size() * 5 + 16);
  size_t size = 0;
  // 'l' is linear with the library's optimal fixed point, 'p' is positive integer, and any other
  // letter selects short logged float.
  if (kind == 'l') {
    size = numpress::encodeLinear(values.data(), values.size(), bytes.data(),
                                  numpress::optimalLinearFixedPoint(values.data(), values.size()));
  } else if (kind == 'p') {
    size = numpress::encodePic(values.data(), values.size(), bytes.data());
  } else {
    size = numpress::encodeSlof(values.data(), values.size(), bytes.data(),
                                numpress::optimalSlofFixedPoint(values.data(), values.size()));
  }
  return std::string(reinterpret_cast<const char*>(bytes.data()), size);
}
#endif

TEST(LoadMZML, DecodesEveryStorageOfPeaks) {
  const std::vector<double> mzs = {100.25, 200.5, 300.125};
  const std::vector<double> intensities = {1000, 2500, 40};
  const std::string mz = "MS:1000514";
  const std::string intensity = "MS:1000515";
  const std::string zlib = cv("MS:1000574");
  struct Case {
    const char* name;
    std::string arrays;
    double tolerance;  // relative, for Numpress
  };
  // Each case supplies an m/z array and an intensity array in one kind of storage; MS:1000514
  // marks the m/z array and MS:1000515 the intensity array.
  const Case cases[] = {
      {"64-bit m/z, 32-bit intensity", mzArray(mzs) + intensityArray(intensities), 0},
      {"32-bit integers and 64-bit integers, no compression term",
       array(mz, cv("MS:1000576") + cv("MS:1000519"), littleEndian<int32_t>({100, 200, 300})) +
           array(intensity, cv("MS:1000522"), littleEndian<int64_t>(intensities)),
       0.002},
      {"zlib",
       array(mz, zlib + cv("MS:1000523"), test::zlibbed(littleEndian<double>(mzs))) +
           array(intensity, cv("MS:1000521") + zlib,
                 test::zlibbed(littleEndian<float>(intensities))),
       0},
#ifdef ORBENAL_NUMPRESS
      {"Numpress linear and positive integer",
       array(mz, cv("MS:1002312") + cv("MS:1000523"), numpressed(mzs, 'l')) +
           array(intensity, cv("MS:1002313"), numpressed(intensities, 'p')),
       1e-6},
      {"Numpress short logged float after zlib, as one term and as two",
       array(mz, cv("MS:1002746"), test::zlibbed(numpressed(mzs, 'l'))) +
           array(intensity, zlib + cv("MS:1002314"), test::zlibbed(numpressed(intensities, 's'))),
       2e-4},
#endif
      {"other arrays and later arrays are not decoded",
       array("MS:1000516", "", "not decoded") + mzArray(mzs) + intensityArray(intensities) +
           array(mz, "", "no type, never read"),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r;
    // A defaultArrayLength of 3 matches the three values in every case, so the length checks pass.
    ASSERT_EQ(load(r, mzml(spectrum("scan=1",
                                    level(2) + "<binaryDataArrayList count=\"2\">\n" + c.arrays +
                                        "</binaryDataArrayList>\n",
                                    3))),
              "");
    const LTscan& scan = r.state.LScanTable[1];
    // Four entries: the leading slot 0 plus the three decoded peaks.
    ASSERT_EQ(scan.PeakMZ.size(), 4u);
    ASSERT_EQ(scan.PeakIntensity.size(), 4u);
    for (size_t k = 0; k < 3; ++k) {
      // Only the integer case has a tolerance of 0.002; its m/z values were stored as truncated
      // integers, so 300.125 is expected as floor(3.00125) × 100 = 300.
      const double mzWanted = c.tolerance == 0.002 ? std::floor(mzs[k] / 100) * 100 : mzs[k];
      // The 1e-15 floor keeps the relative bound from being exactly zero for the exact cases.
      EXPECT_NEAR(scan.PeakMZ[k + 1], mzWanted, mzWanted * std::max(c.tolerance, 1e-15)) << k;
      EXPECT_NEAR(scan.PeakIntensity[k + 1], intensities[k],
                  intensities[k] * std::max(c.tolerance, 1e-15))
          << k;
    }
  }
}

// The first spectrum has an m/z array but no intensity array; the second has both arrays empty
// with a declared length of 0.
TEST(LoadMZML, SpectraWithoutBothArraysHaveNoPeaks) {
  Read r;
  ASSERT_EQ(
      load(r,
           mzml(spectrum(
                    "scan=1",
                    "<binaryDataArrayList>\n" + mzArray({100, 200}) + "</binaryDataArrayList>\n",
                    2) +
                spectrum("scan=2",
                         "<binaryDataArrayList>\n" + array("MS:1000514", cv("MS:1002312"), "") +
                             array("MS:1000515", cv("MS:1000521"), "") + "</binaryDataArrayList>\n",
                         0))),
      "");
  // Without both arrays no peaks are stored, yet Peakscount keeps the declared 2.
  EXPECT_TRUE(r.state.LScanTable[1].PeakMZ.empty());
  EXPECT_EQ(r.state.LScanTable[1].Peakscount, 2);
  // Empty arrays still give the single leading entry of slot 0.
  EXPECT_EQ(r.state.LScanTable[2].PeakMZ, std::vector<double>{0});
}

TEST(LoadMZML, BrokenInputNamesTheFileLineAndSpectrum) {
  // Wraps the given arrays in spectrum scan=7, whose declared length defaults to 2 to match the
  // two-value intensity array.
  const auto peaks = [](const std::string& arrays, int count = 2) {
    return mzml(
        spectrum("scan=7", "<binaryDataArrayList>\n" + arrays + "</binaryDataArrayList>\n", count));
  };
  const std::string intensities = intensityArray({10, 20});
  // Decoding errors name the spectrum but not a line, unlike the XML and value errors further
  // down.
  const std::string cannot = "FILE: spectrum \"scan=7\": cannot decode peaks: ";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"truncated", mzml(spectrum("scan=7", level(1))).substr(0, 300),
       "FILE: line 9: spectrum \"scan=7\": XML error: unclosed token"},
      {"no mzML element", "<mzXML/>", "FILE: line 1: XML error: no closing tag for element 'mzML'"},
      {"bad Base64",
       peaks("<binaryDataArray>" + cv("MS:1000514") + cv("MS:1000523") +
             "<binary>AB*D</binary></binaryDataArray>\n" + intensities),
       cannot + "bad Base64"},
      {"bad zlib",
       peaks(array("MS:1000514", cv("MS:1000574") + cv("MS:1000523"), "ABCD") + intensities),
       cannot + "bad zlib data"},
      {"zlib holding more than declared",
       peaks(array("MS:1000514", cv("MS:1000574") + cv("MS:1000523"),
                   test::zlibbed(std::string(1 << 20, '\0'))) +
             intensities),
       cannot + "zlib data holds more than the 2 values declared"},
#ifdef ORBENAL_NUMPRESS
      {"bad Numpress", peaks(array("MS:1000514", cv("MS:1002312"), "abc") + intensities),
       cannot + "bad Numpress data"},
      {"Numpress longer than the values declared",
       peaks(array("MS:1000514", cv("MS:1002313"), std::string(40, '\x11')) + intensities),
       cannot + "Numpress data longer than 2 values take"},
#endif
      {"not whole values", peaks(array("MS:1000514", cv("MS:1000523"), "abcdefghij") + intensities),
       cannot + "10 bytes are not a whole number of 64-bit values"},
      {"arrays of different lengths",
       peaks(array("MS:1000514", cv("MS:1000523"), littleEndian<double>({1, 2, 3}),
                   " arrayLength=\"3\"") +
             intensities),
       cannot + "an m/z array of 3 values and an intensity array of 2"},
      {"a length unlike defaultArrayLength", peaks(mzArray({1, 2, 3}) + intensities),
       cannot + "3 values where 2 are declared"},
      {"no type term", peaks(array("MS:1000514", "", littleEndian<double>({1, 2})) + intensities),
       cannot + "no binary data type"},
      {"a value that is no number", mzml(spectrum("scan=7", cv("MS:1000504", "1,5"))),
       "FILE: line 9: spectrum \"scan=7\": '1,5' is not a valid floating point value"},
      {"an integer that is no integer", mzml(spectrum("scan=7", cv("MS:1000511", "2.0"))),
       "FILE: line 9: spectrum \"scan=7\": '2.0' is not a valid integer value"},
      {"a bad defaultArrayLength", mzml("<spectrum id=\"scan=7\" defaultArrayLength=\"x\"/>\n"),
       "FILE: line 8: spectrum \"scan=7\": 'x' is not a valid integer value"},
      {"a scan number beyond 32 bits", mzml(spectrum("scan=2147483648", "")),
       "FILE: line 8: spectrum \"scan=2147483648\": '2147483648' is not a valid integer value"},
  };
  // EXPECT rather than ASSERT lets every case report, even after one fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r;
    EXPECT_EQ(load(r, c.text), c.error);
  }
}

// The middle file has an MS level of "?", which is not an integer, so the batch throws while
// reading it.
TEST(BatchConvert, AnMzmlErrorEndsTheBatchAndKeepsEarlierOutputs) {
  TempDir dir;
  const std::string good = dir.write("a.mzML", mzml(spectrum("scan=1", level(1))));
  const std::string bad = dir.write(
      "b.mzML", mzml(spectrum("scan=1", level(1)) + spectrum("scan=2", cv("MS:1000511", "?"))));
  const std::string later = dir.write("c.mzML", mzml(spectrum("scan=1", level(1))));
  ConverterState state;
  RecordingHost host;
  EXPECT_THROW(Button2Click(state, ConverterSettings{}, {good, bad, later}, host), Error);
  // The output of the file before the error stays on disk, while the failing file and the later
  // file get none.
  EXPECT_TRUE(std::filesystem::exists(good + ".MGX"));
  EXPECT_FALSE(std::filesystem::exists(bad + ".MGX"));
  EXPECT_FALSE(std::filesystem::exists(later + ".MGX"));
  // Four entries: the three inputs plus a.mzML.MGX, so nothing else was left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);
}

TEST(BatchConvert, GzipInputsConvertToTheSameBytes) {
  TempDir dir;
  std::string spectra;
  // Spectra 1, 6, 11, 16, 21 and 26 are level 1 (s % 5 == 1); all the others are level 2 with two
  // peaks each.
  for (int s = 1; s <= 30; ++s) {
    spectra += spectrum("scan=" + std::to_string(s),
                        level(s % 5 == 1 ? 1 : 2) + "<binaryDataArrayList>\n" +
                            mzArray({150.0 + s, 300.5}) + intensityArray({1000.0 + s, 20.0 * s}) +
                            "</binaryDataArrayList>\n",
                        2);
  }
  const std::string text = mzml(spectra);
  const std::string plain = dir.write("run.mzML", text);
  // Compression level 3 is used here, while the cut copy below keeps only the first 300 bytes of a
  // default gzip stream.
  const std::string packed = dir.write("packed.mzML.gz", test::gzipped(text, 3));
  const std::string cut = dir.write("cut.mzML.gz", test::gzipped(text).substr(0, 300));
  const std::string mzxml = "<mzXML><scan num=\"4\" msLevel=\"1\" basePeakMz=\"9\"/></mzXML>";
  const std::string plainMzxml = dir.write("run.mzXML", mzxml);
  const std::string packedMzxml = dir.write("packed.mzXML.gz", test::gzipped(mzxml));
  ConverterState state;
  RecordingHost host;
  BatchConvert(state, ConverterSettings{}, {plain, packed, plainMzxml, packedMzxml}, host);
  // The output for a .gz input is named after the name without .gz and must equal the plain file's
  // output byte for byte.
  EXPECT_EQ(test::readFile(dir.file("packed.mzML.MGX")), test::readFile(plain + ".MGX"));
  EXPECT_EQ(test::readFile(dir.file("packed.mzXML.MGX")), test::readFile(plainMzxml + ".MGX"));
  try {
    BatchConvert(state, ConverterSettings{}, {cut}, host);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // A gzip stream cut short is reported with the input path and leaves no output file behind.
    EXPECT_EQ(std::string(e.what()), cut + ": gzip data cut short");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("cut.mzML.MGX")));
}

// A slot of a real file, read by hand from the file.
struct Slot {
  // The index into LScanTable, which counts from 1 because slot 0 comes first.
  size_t slot;
  int32_t Scanno;
  int32_t MSLevel;
  double RETNtime;
  double PrecursorMZ;
  int32_t PrecursorCharge;
  int32_t ParentScan;
};

struct RealFile {
  const char* name;
  // The number of spectra in the file, which is also the number of BEGIN IONS blocks expected in
  // its output.
  size_t spectra;
  std::vector<Slot> slots;
};

// The first binary data array of the given kind in the first spectrum, decoded here
// without the reader. Numpress arrays are checked the other way round: the reader's
// values, encoded again with the file's fixed point, must give the file's bytes.
#ifndef ORBENAL_NUMPRESS
bool holdsNumpress(const std::string& text) {
  // Looks for the six Numpress accessions anywhere in the raw text, not only inside binary arrays.
  for (const char* term :
       {"MS:1002312", "MS:1002313", "MS:1002314", "MS:1002746", "MS:1002747", "MS:1002748"}) {
    if (text.find(term) != std::string::npos) return true;
  }
  return false;
}
#endif

void expectFirstArray(const std::string& text, const std::string& kind,
                      const std::vector<double>& read) {
  // Only blocks that open before the end of the first spectrum are accepted.
  const size_t spectrumEnd = text.find("</spectrum>", text.find("<spectrum "));
  size_t open = text.find("<binaryDataArray ", text.find("<spectrum "));
  // Walks block by block until one mentions kind; if none does, find returns npos, which also
  // fails the ASSERT_LT and leaves this function.
  while (text.substr(open, text.find("</binaryDataArray>", open) - open).find(kind) ==
         std::string::npos) {
    open = text.find("<binaryDataArray ", open + 1);
    ASSERT_LT(open, spectrumEnd) << kind;
  }
  const std::string block = text.substr(open, text.find("</binaryDataArray>", open) - open);
  const auto has = [&](const char* term) { return block.find(term) != std::string::npos; };
  // Adding 8 skips the eight characters of "<binary>".
  const size_t start = block.find("<binary>") + 8;
  std::string bytes;
  ASSERT_TRUE(decodeBase64(block.substr(start, block.find("</binary>") - start), bytes));
  // The prefix MS:100274 matches the combined zlib-and-Numpress terms MS:1002746 to MS:1002748.
  if (has("MS:1000574") || has("MS:100274")) {
    // The buffer holds a hundred times the compressed size plus 1 KB; a larger inflated result
    // would make uncompress return an error other than Z_OK.
    std::string inflated(bytes.size() * 100 + 1024, '\0');
    uLongf size = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    bytes = inflated.substr(0, size);
  }
  // Drops slot 0, so that values line up with the file's own array.
  const std::vector<double> values(read.begin() + 1, read.end());
  std::vector<unsigned char> encoded(values.size() * 5 + 16);
  size_t size = 0;
  double fixedPoint = 0;
  // The linear and short logged float encodings begin with their fixed point as eight big-endian
  // bytes; reversing them and copying the result gives a double on a little-endian host, and the
  // positive-integer branch ignores it.
  std::string reversed = bytes.substr(0, 8);  // stored big-endian
  std::reverse(reversed.begin(), reversed.end());
  if (reversed.size() == 8) std::memcpy(&fixedPoint, reversed.data(), 8);
  // Without ORBENAL_NUMPRESS only this first test remains, with an empty body; files holding
  // Numpress terms are skipped before this function is called in that build.
  if (has("MS:1002312") || has("MS:1002746")) {
#ifdef ORBENAL_NUMPRESS
    size = numpress::encodeLinear(values.data(), values.size(), encoded.data(), fixedPoint);
  } else if (has("MS:1002313") || has("MS:1002747")) {
    size = numpress::encodePic(values.data(), values.size(), encoded.data());
  } else if (has("MS:1002314") || has("MS:1002748")) {
    size = numpress::encodeSlof(values.data(), values.size(), encoded.data(), fixedPoint);
#endif
  } else {
    // MS:1000523 means 8-byte doubles; anything else is read as 4-byte floats.
    const bool wide = has("MS:1000523");
    std::vector<double> expected;
    // The loop condition ignores a trailing partial value, since it needs a whole width of bytes
    // before reading.
    for (size_t at = 0; at + (wide ? 8 : 4) <= bytes.size(); at += wide ? 8 : 4) {
      double value = 0;
      float single = 0;
      wide ? std::memcpy(&value, bytes.data() + at, 8) : std::memcpy(&single, bytes.data() + at, 4);
      expected.push_back(wide ? value : single);
    }
    EXPECT_EQ(values, expected) << kind;
    return;
  }
  // The re-encoded bytes must equal the file's bytes after any inflation, which shows that the
  // reader gave back exactly the values that were encoded.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(encoded.data()), size), bytes) << kind;
}

TEST(LoadMZML, EveryRealFileConverts) {
  // Times that the files give in minutes are written as minutes × 60, because RETNtime is held in
  // seconds.
  const RealFile files[] = {
      {"tiny.pwiz.1.1.mzML",
       4,
       {{1, 19, 1, 5.8905000000000003 * 60, 0, 0, 0},
        {2, 20, 2, 5.9904999999999999 * 60, 445.33999999999997, 2, 19},
        {3, 21, 1, 0, 0, 0, 0},
        {4, 4, 1, 42.049999999999997, 0, 0, 0}}},
      {"pyteomics_test.mzML",
       2,
       {{1, 1, 1, 0.0049350000000000002 * 60, 0, 0, 0},
        {2, 2, 1, 0.0059350000000000002 * 60, 0, 0, 0}}},
      {"openms_MS3_nonHierarchical.mzML",
       229,
       {{1, 3246, 1, 1742.34340582398, 0, 0, 0},
        {2, 3247, 2, 1742.395947648, 544.301025390625, 2, 3246},
        {5, 3250, 3, 1742.78301990402, 498.194213867188, 1, 3248},
        {229, 3474, 2, 1779.95766131202, 861.902404785156, 2, 3467}}},
      {"openms_FileFilter_49_input.mzML",
       100,
       {{1, 0, 1, 0, 0, 0, 0}, {2, 1, 2, 0.2, 412.5, 0, 0}, {100, 99, 2, 49.2, 412.5, 0, 98}}},
      {"openms_FileFilter_49_output.mzML",
       100,
       {{1, 0, 1, 0, 0, 0, 0}, {2, 1, 2, 0.2, 412.5, 0, 0}, {100, 99, 2, 49.2, 412.5, 0, 98}}},
      {"openms_FileFilter_37_output.mzML",
       10,
       {{1, 1, 1, 20.8713, 0, 0, 0}, {3, 3, 2, 30.2243, 0, 0, 2}, {7, 7, 2, 36.7164, 0, 0, 6}}},
      {"openms_FileFilter_44_input.mzML",
       2,
       {{1, 1, 1, 0.00455 * 60, 0, 0, 0}, {2, 1, 1, 0.00455 * 60, 0, 0, 0}}},
      {"openms_MassTraceDetection_input1.mzML",
       133,
       {{1, 1359, 1, 342.147989273071, 0, 0, 0}, {133, 1490, 1, 374.947986602783, 0, 0, 0}}},
      {"msdeisotope_only_ms2_mzml.mzML", 1, {{1, 1, 2, 0.238183 * 60, 252, 0, 0}}},
      {"mzmine_gc_orbi_profile_21scans.mzML",
       21,
       {{1, 5920, 1, 31.5997 * 60, 0, 0, 0}, {21, 5940, 1, 31.679435 * 60, 0, 0, 0}}},
      {"pwiz_agilent_Neg_MS_002_1scan-centroid.mzML",
       1,
       {{1, 15, 1, 0.002532498169 * 60, 0, 0, 0}}},
  };
  const std::filesystem::path folder = test::realDataDir() / "mzml";
  // The test runs only when the real-data folder is present.
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no real mzML files";
  size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    seen += entry.path().extension() == ".mzML";
  }
  // Counting the folder's .mzML files makes sure that each of them is listed here, so a file added
  // to the folder without an entry fails the test.
  EXPECT_EQ(seen, std::size(files));
  for (const RealFile& file : files) {
    SCOPED_TRACE(file.name);
    TempDir dir;
    const std::string copy = dir.file(file.name);
    // Working on a copy keeps the .MGX output in the temporary directory instead of the data
    // folder.
    std::filesystem::copy_file(folder / file.name, copy);
    const std::string text = test::readFile(copy);
#ifndef ORBENAL_NUMPRESS
    if (holdsNumpress(text)) continue;  // this build reads no Numpress data
#endif
    Read r;
    LoadMZML(r.state, copy, r.host);
    // One slot per spectrum plus slot 0.
    ASSERT_EQ(r.state.LScanTable.size(), file.spectra + 1);
    for (const Slot& slot : file.slots) {
      SCOPED_TRACE(slot.slot);
      const LTscan& scan = r.state.LScanTable[slot.slot];
      EXPECT_EQ(scan.Scanno, slot.Scanno);
      EXPECT_EQ(scan.MSLevel, slot.MSLevel);
      // EXPECT_DOUBLE_EQ allows the last-bit difference that a minutes × 60 product can carry.
      EXPECT_DOUBLE_EQ(scan.RETNtime, slot.RETNtime);
      EXPECT_EQ(scan.PrecursorMZ, slot.PrecursorMZ);
      EXPECT_EQ(scan.PrecursorCharge, slot.PrecursorCharge);
      EXPECT_EQ(scan.ParentScan, slot.ParentScan);
    }
    expectFirstArray(text, "MS:1000514", r.state.LScanTable[1].PeakMZ);
    expectFirstArray(text, "MS:1000515", r.state.LScanTable[1].PeakIntensity);
    RecordingHost host;
    // BatchConvert reads the copy again into the same state and writes copy + ".MGX".
    BatchConvert(r.state, ConverterSettings{}, {copy}, host);
    const std::string output = test::readFile(copy + ".MGX");
    size_t written = 0;
    // Counts each BEGIN IONS occurrence, starting every next search one character after the
    // previous hit.
    for (size_t at = output.find("BEGIN IONS"); at != std::string::npos;
         at = output.find("BEGIN IONS", at + 1)) {
      ++written;
    }
    EXPECT_EQ(written, file.spectra);
  }
}

// The same spectra stored as zlib floats and as Numpress after zlib: m/z within
// Numpress's rounding, intensities within the positive-integer rounding.
TEST(LoadMZML, NumpressTwinsReadAlike) {
#ifndef ORBENAL_NUMPRESS
  GTEST_SKIP() << "this build reads no Numpress data";
#endif
  const std::filesystem::path folder = test::realDataDir() / "mzml";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no real mzML files";
  Read plain;
  Read packed;
  // The two files hold the same spectra, stored in the two ways that the comment above describes.
  LoadMZML(plain.state, (folder / "openms_FileFilter_49_input.mzML").string(), plain.host);
  LoadMZML(packed.state, (folder / "openms_FileFilter_49_output.mzML").string(), packed.host);
  ASSERT_EQ(plain.state.LScanTable.size(), packed.state.LScanTable.size());
  for (size_t s = 1; s < plain.state.LScanTable.size(); ++s) {
    const LTscan& a = plain.state.LScanTable[s];
    const LTscan& b = packed.state.LScanTable[s];
    ASSERT_EQ(a.PeakMZ.size(), b.PeakMZ.size()) << s;
    // Starts at 1 to skip slot 0; the ASSERT above makes sure that both scans have as many peaks.
    for (size_t k = 1; k < a.PeakMZ.size(); ++k) {
      EXPECT_NEAR(a.PeakMZ[k], b.PeakMZ[k], a.PeakMZ[k] * 1e-9) << s << " " << k;
      EXPECT_NEAR(a.PeakIntensity[k], b.PeakIntensity[k], 0.5) << s << " " << k;
    }
  }
}

}  // namespace
}  // namespace orbenal::convert
