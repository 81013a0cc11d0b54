// Every option of the "Limiter" and "Peak Inclusion / Exclusion" tabs, run end to end on
// one small file. The expected logs and outputs were worked out by hand from the
// fixture: scan 0 is an MS scan, scans 1 to 3 are MS/MS scans of charge 2, 3 and 1.
#include <gtest/gtest.h>

#include <functional>

#include "filter/run.h"
#include "lists/peak_list.h"
#include "support/test_support.h"

namespace orbenal::filter {
namespace {

using test::RecordingHost;
using test::TempDir;
using Lines = std::vector<std::string>;

// In the fixture, scan 101 gives PEPMASS without an intensity, scan 103 has no PARENT SCAN line,
// and the whole text is 70 lines, as the load log expects.
const char* const kFixture =
    "BEGIN IONS\nSCANS=100\nMS LEVEL=1\nPOLARITY=+\nTITLE=ms\nRTINSECONDS=10\n"
    "100.5 150000\n300.2 200000\n500.1 90000\nEND IONS\n\n"
    "BEGIN IONS\nSCANS=101\nMS LEVEL=2\nPARENT SCAN=100\nTITLE=two\nPEPMASS=100.52\nCHARGE=2+\n"
    "RTINSECONDS=11\n110 1000\n120 3000\n130 2000\n140 5000\n150 4000\n160 12000\n170 500\n"
    "180 2500\n190 1500\n200 3500\n210 4500\n220 600\nEND IONS\n\n"
    "BEGIN IONS\nSCANS=102\nMS LEVEL=2\nPARENT SCAN=100\nTITLE=three\nPEPMASS=300.21 5000\n"
    "CHARGE=3+\nRTINSECONDS=12\n100 20000\n150 9000\n200 8000\n250 7000\n300 6000\n400 4000\n"
    "500 2000\n600 1000\n700 1500\n800 2500\nEND IONS\n\n"
    "BEGIN IONS\nSCANS=103\nMS LEVEL=2\nTITLE=one\nPEPMASS=250.1 3000\nCHARGE=1+\n"
    "RTINSECONDS=13\n101 1500\n111 1400\n121 1300\n131 1200\n141 1100\n151 1000\n161 900\n"
    "171 800\n181 700\n191 11000\nEND IONS\n";

// Entry 0 rejects m/z 120 (in scan 1), entry 1 includes m/z 600 (in scan 2).
const char* const kList = "<EXCLUDE>\n120\tr\n</GROUP>\n<INCLUDE>\n600\ti\n";

// Scan 1 as it is in the fixture, the result when all peaks are kept.
const Lines kPeaks1 = {"110 1000", "120 3000", "130 2000", "140 5000", "150 4000", "160 12000",
                       "170 500",  "180 2500", "190 1500", "200 3500", "210 4500", "220 600"};
// Dynamic cutoff: 199.02 Da gives 10 of the 14 slots, so 170 and 220 go.
const Lines kTop10 = {"110 1000",  "120 3000", "130 2000", "140 5000", "150 4000",
                      "160 12000", "180 2500", "190 1500", "200 3500", "210 4500"};
// Scan 2's ten peaks as in the fixture; the dynamic cutoff keeps all of them.
const Lines kPeaks2 = {"100 20000", "150 9000", "200 8000", "250 7000", "300 6000",
                       "400 4000",  "500 2000", "600 1000", "700 1500", "800 2500"};
// Scan 3 is rejected by the default checks in most cases and appears only where those are relaxed.
const Lines kPeaks3 = {"101 1500", "111 1400", "121 1300", "131 1200", "141 1100",
                       "151 1000", "161 900",  "171 800",  "181 700",  "191 11000"};
// The MS scan's peaks, all of which any MS selection here keeps.
const Lines kMsPeaks = {"100.5 150000", "300.2 200000", "500.1 90000"};

// One MS/MS scan as it is expected in the output, in both the MGF and the MGX layout.
struct Scan {
  const char* finnegan;
  const char* precursor;  // "#.####"
  const char* pepmass;
  // The whole CHARGE line as written; a forced charge adds a tab and a note, which mgf cuts off
  // for the title.
  std::string charge;
  const char* retention;
  // Only the MGX layout writes the average intensity.
  const char* average;
  Lines peaks;
};

// Scan 1's PEPMASS carries 150000, the precursor intensity the run recreates for it.
Scan scan1(Lines peaks = kTop10) {
  return {"101", "100.52", "100.52 150000", "CHARGE=2+", "11", "3038", std::move(peaks)};
}
Scan scan2(Lines peaks = kPeaks2) {
  // The PEPMASS mass comes back as 300.20999 here and 250.10001 below, while the titles keep the
  // fixture's digits.
  return {"102", "300.21", "300.20999 5000", "CHARGE=3+", "12", "5318", std::move(peaks)};
}
Scan scan3() { return {"103", "250.1", "250.10001 3000", "CHARGE=1+", "13", "900", kPeaks3}; }

// Builds the expected MGF text from pairs of export number and scan; SCANS and the title use the
// export number, not the fixture's, and each scan ends with an empty line.
Lines mgf(std::vector<std::pair<int, Scan>> scans) {
  Lines lines;
  for (const auto& [number, scan] : scans) {
    const std::string n = std::to_string(number);
    // Cutting at the tab keeps a "(forced)" note out of the title.
    const std::string charge = scan.charge.substr(0, scan.charge.find('\t'));
    lines.insert(lines.end(), {"BEGIN IONS", "SCANS=" + n,
                               "TITLE=SCAN " + n + "; Finnegan " + scan.finnegan +
                                   "; level: 2; Precursor: " + scan.precursor + "Charge: " + charge,
                               std::string("PEPMASS=") + scan.pepmass, scan.charge,
                               std::string("RTINSECONDS=") + scan.retention});
    lines.insert(lines.end(), scan.peaks.begin(), scan.peaks.end());
    lines.insert(lines.end(), {"END IONS", ""});
  }
  return lines;
}

// The counts describe the input file, so they stay the same when fewer scans are exported, even
// when the header is all that is written.
Lines mgxHeader(const std::string& path) {
  return {"<FILENAME>" + path, "<SCANCOUNT>4", "<MSSCANS>1", "<MSMSSCANS>3", "<XICSCORE>", ""};
}

// The MS scan always goes out as scan 1 with the same fields; only its peaks vary.
Lines mgxMs(const Lines& peaks) {
  Lines lines = {"BEGIN IONS",
                 "SCANS=1",
                 "MS LEVEL=1",
                 "POLARITY=+",
                 "TITLE=SCAN 1; Finnegan 100; level: 1",
                 "PEPMASS=0 0",
                 "",
                 "RTINSECONDS=10",
                 "BASE PEAK=",
                 "BASE INTENSITY=",
                 "AVERAGE INTENSITY=87500",
                 "TIC=0",
                 "PARENT SCAN=0"};
  lines.insert(lines.end(), peaks.begin(), peaks.end());
  lines.insert(lines.end(), {"END IONS", ""});
  return lines;
}

// parent is the MS scan's export number, or 0 when MS scans are not exported; unlike mgf, the
// title takes the charge line whole.
Lines mgxMsms(int number, const Scan& scan, int parent) {
  const std::string n = std::to_string(number);
  Lines lines = {"BEGIN IONS",
                 "SCANS=" + n,
                 "MS LEVEL=2",
                 "POLARITY=N",
                 "TITLE=SCAN " + n + "; Finnegan " + scan.finnegan +
                     "; level: 2; Precursor: " + scan.precursor + "Charge: " + scan.charge,
                 std::string("PEPMASS=") + scan.pepmass,
                 scan.charge,
                 std::string("RTINSECONDS=") + scan.retention,
                 "BASE PEAK=",
                 "BASE INTENSITY=",
                 std::string("AVERAGE INTENSITY=") + scan.average,
                 "TIC=0",
                 "PARENT SCAN=" + std::to_string(parent)};
  lines.insert(lines.end(), scan.peaks.begin(), scan.peaks.end());
  lines.insert(lines.end(), {"END IONS", ""});
  return lines;
}

// The left side is taken by value so that a chain of + can append to a temporary.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The steps' lines that every run has, up to the ion count.
const Lines kHead = {
    "now: Checking intensities",  "Precursor intensity recreated for scan 1 : 150000",
    "Done: Checking intensities", "Calculating average intensity",
    "Removing zero-values",       "Done: Removing zero-values",
    "Now: Calculating ion count", "Info: Intensity score for this file is: ",
    "Done: Calculating ion count"};
const std::string kSort = "Sorting peaks on ms/ms level";
const std::string kCount = "now: Counting export peaks";
const std::string kStatus = "Status: Each scan must have a base peak of minimum: 10000";
// Scan 3's average intensity of 900 is under the default minimum, so it is rejected in every run
// that keeps the default.
const std::string kLowIntensity3 = "scan 3 rejected on account of low intensity";
const std::string kLink = "Status: Checking scan number continuity";
// These lines appear only when a scan or peak choice by the list is asked for, ticked entries or
// not.
const Lines kListLines = {"Checking In/EXclusion lists:", "Done: In/Exclusion lists ions:"};
const Lines kMsSort = {"Sorting peaks on MS level", "Keeping 500 peeks per ms scan"};
// By default only scans 1 and 2 are exported and scan 3 is rejected for low intensity.
const Lines kDefaultSteps = kHead + Lines{kSort, kCount, kStatus, kLowIntensity3, kLink};

// options are "Name=value" texts passed to setOption, tickList presses Button4Click on the read
// list, and output gets the input path because the MGX header names it.
struct Case {
  const char* name;
  Lines options;
  bool tickList;
  const char* prefix;  // of the output name; its extension follows the format
  Lines steps;         // the log between reading and writing
  std::function<Lines(const std::string& input)> output;
};

// The MS scan takes export number 1 although the MGF output writes only MS/MS scans, so these
// start at 2.
Lines defaultOutput(const std::string&) { return mgf({{2, scan1()}, {3, scan2()}}); }

TEST(FilterOptions, EachOptionActsAsWorkedOutByHand) {
  // In MGX output with RbGhostRejected, the rejected peak stays in place with a '#' before it.
  const Lines ghostPeaks = {"110 1000",  "#120 3000", "130 2000", "140 5000", "150 4000",
                            "160 12000", "180 2500",  "190 1500", "200 3500", "210 4500"};
  Lines without120 = kTop10;
  // Index 1 of kTop10 is "120 3000", the peak that list entry 0 rejects.
  without120.erase(without120.begin() + 1);
  const Case cases[] = {
      {"defaults", {}, false, "Dynamic", kDefaultSteps, defaultOutput},
      {"ticked entries do nothing while both scan-level groups are off",
       {},
       true,
       "Dynamic",
       kDefaultSteps,
       defaultOutput},
      {"keep all peaks",
       {"RbAllPeaks=1"},
       false,
       "Dynamic",
       kHead + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) {
         // All twelve peaks of scan 1 go out, 170 and 220 included, and the log has no sort line.
         return mgf({{2, scan1(kPeaks1)}, {3, scan2()}});
       }},
      {"peaks per scan alone does not select keep most intense",
       {"EMaxPeaks=5"},
       false,
       "Dynamic",
       kDefaultSteps,
       defaultOutput},
      {"keep most intense 5",
       {"RbCropPeaks=1", "EMaxPeaks=5"},
       false,
       "5",
       kDefaultSteps,
       [](const std::string&) {
         // Each scan keeps its five most intense peaks (12000, 5000, 4500, 4000, 3500 in scan 1),
         // written in m/z order; the file name takes "5" as its prefix.
         return mgf({{2, scan1({"140 5000", "150 4000", "160 12000", "200 3500", "210 4500"})},
                     {3, scan2({"100 20000", "150 9000", "200 8000", "250 7000", "300 6000"})}});
       }},
      {"keep peaks with min. 150% avg intensity",
       {"RbIntensePeaks=1", "EIntensityCutoff=150"},
       false,
       "150%",
       kHead + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) {
         // The bar is 1.5 times the scan's average intensity: 1.5 × 3038 = 4557 keeps only 5000
         // and 12000 in scan 1, and 1.5 × 5318 = 7977 keeps 20000, 9000 and 8000 in scan 2.
         return mgf({{2, scan1({"140 5000", "160 12000"})},
                     {3, scan2({"100 20000", "150 9000", "200 8000"})}});
       }},
      {"low-pass up to 150 on top of the 2 most intense",
       {"RbCropPeaks=1", "EMaxPeaks=2", "CBLowPass=1", "ELowPass=150"},
       false,
       "2",
       kHead + Lines{kSort, "Allowing low-pass", kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) {
         // The two most intense are kept, plus every peak at or below m/z 150: 150 4000 is not
         // among scan 1's top two but stays, and in scan 2 the top two are already the only such
         // peaks.
         return mgf(
             {{2, scan1({"110 1000", "120 3000", "130 2000", "140 5000", "150 4000", "160 12000"})},
              {3, scan2({"100 20000", "150 9000"})}});
       }},
      {"low-pass cutoff alone", {"ELowPass=150"}, false, "Dynamic", kDefaultSteps, defaultOutput},
      {"charge 1 refused",
       {"CbZ1=0"},
       false,
       "Dynamic",
       kHead +
           Lines{kSort, kCount, kStatus, "scan 3 rejected on account of Z1", kLowIntensity3, kLink},
       defaultOutput},
      {"charge 2 refused: left untrimmed, rejected",
       {"CbZ2=0"},
       false,
       "Dynamic",
       kHead +
           Lines{kSort, kCount, kStatus, "scan 1 rejected on account of Z2", kLowIntensity3, kLink},
       [](const std::string&) {
         // Only scan 2 remains, still numbered 2 since the MS scan is 1.
         return mgf({{2, scan2()}});
       }},
      {"charge 3 refused",
       {"CbZ3=0"},
       false,
       "Dynamic",
       kHead +
           Lines{kSort, kCount, kStatus, "scan 2 rejected on account of Z3", kLowIntensity3, kLink},
       [](const std::string&) {
         // Scan 2 is dropped for its charge of 3, and scan 3 is rejected as usual.
         return mgf({{2, scan1()}});
       }},
      {"charges 4 and >4 refused: no such scan",
       {"CbZ4=0", "CbZ5=0"},
       false,
       "Dynamic",
       kDefaultSteps,
       defaultOutput},
      {"maximum charge 2",
       {"EMaxCharge=2"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, kStatus,
                     "Note: scan 2 is rejected on account of high charge : +3", kLowIntensity3,
                     kLink},
       [](const std::string&) {
         // Scan 2 is over the maximum of 2; the log names its charge as +3.
         return mgf({{2, scan1()}});
       }},
      {"maximum charge 2, not checked",
       {"CbMaxCharge=0", "EMaxCharge=2"},
       false,
       "Dynamic",
       kDefaultSteps,
       defaultOutput},
      {"minimum charge 2",
       {"EminCharge=2"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, kStatus,
                     "Note: scan 3 is rejected on account of LOW charge : +1", kLowIntensity3,
                     kLink},
       defaultOutput},
      {"minimum precursor mass 800",
       {"EminPrecursorMAss=800"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, kStatus, "scan 1 rejected on account of low precursor",
                     kLowIntensity3, "scan 3 rejected on account of low precursor", kLink},
       [](const std::string&) {
         // The mass tested grows with the charge: about 3 × 300.21 ≈ 900 lets scan 2 pass, while
         // about 2 × 100.52 ≈ 199 and 1 × 250.1 are under 800.
         return mgf({{2, scan2()}});
       }},
      {"fixed minimum of 13 peaks",
       {"RbFixedMin=1", "EminPeaks=13"},
       false,
       "Dynamic",
       kDefaultSteps,
       [](const std::string&) {
         // Scan 1 has 14 slots and reaches 13, scan 2 has 12 and is dropped without a log line,
         // even though it holds 10 peaks, the same number scan 1 writes.
         return mgf({{2, scan1()}});
       }},
      {"13 peaks while the minimum is dynamic",
       {"EminPeaks=13"},
       false,
       "Dynamic",
       kDefaultSteps,
       defaultOutput},
      {"minimum average intensity 900: equal passes",
       {"EminIntensity=900"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, kStatus, kLink},
       [](const std::string&) {
         // Scan 3's average equals the minimum of 900 and passes, so it is exported as 4 and no
         // rejection is logged.
         return mgf({{2, scan1()}, {3, scan2()}, {4, scan3()}});
       }},
      {"minimum average intensity 3100",
       {"EminIntensity=3100"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, kStatus, "scan 1 rejected on account of low intensity",
                     kLowIntensity3, kLink},
       [](const std::string&) {
         // Scan 1's average 3038 is under 3100 and scan 2's 5318 is not.
         return mgf({{2, scan2()}});
       }},
      {"minimum precursor intensity 6000",
       {"CbPIntensity=1", "EminPintensity=6000"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, kStatus, "scan 2 rejected on account of low P intensity",
                     kLowIntensity3, "scan 3 rejected on account of low P intensity", kLink},
       [](const std::string&) {
         // Scan 1 passes with its recreated 150000; scan 2 has 5000 and scan 3 has 3000, both
         // under 6000.
         return mgf({{2, scan1()}});
       }},
      {"precursor intensity minimum, not checked",
       {"EminPintensity=6000"},
       false,
       "Dynamic",
       kDefaultSteps,
       defaultOutput},
      {"base peak of at least 15000",
       {"EMinBPint=15000"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, "Status: Each scan must have a base peak of minimum: 15000",
                     "scan 1 rejected on account of low base peak intensity of: 12000",
                     kLowIntensity3,
                     "scan 3 rejected on account of low base peak intensity of: 11000", kLink},
       [](const std::string&) {
         // The base peaks are 12000 for scan 1 and 11000 for scan 3, under 15000, and 20000 for
         // scan 2; scan 3 is logged for both low intensity and its base peak.
         return mgf({{2, scan2()}});
       }},
      {"base peak minimum, not checked",
       {"CbMinPBInt=0", "EMinBPint=15000"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, "Status: Each scan must have a base peak of minimum: 0",
                     kLowIntensity3, kLink},
       defaultOutput},
      {"no filtering on scan-level",
       {"CbNoScanFiltering=1"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, "Status: All scans will be included for export", kLink},
       [](const std::string&) {
         // No scan is rejected, so scan 3 goes out as 4, and the status line differs from the base
         // peak one.
         return mgf({{2, scan1()}, {3, scan2()}, {4, scan3()}});
       }},
      {"mass tolerance and the inert options change nothing",
       {"EMZtolerance=1", "EminPeakMZ=500", "CbPeakSeparation=0", "EpeakSeparation=5"},
       false,
       "Dynamic",
       kDefaultSteps,
       defaultOutput},
      {"MS scans left out",
       {"CbExportMS=0"},
       false,
       "Dynamic",
       kDefaultSteps,
       [](const std::string&) {
         // Without the MS scan the MS/MS scans are numbered from 1.
         return mgf({{1, scan1()}, {2, scan2()}});
       }},
      {"MGX: the MS scan's top 500",
       {"RbMGX=1"},
       false,
       "Dynamic",
       kHead + kMsSort + Lines{kSort, kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string& input) {
         // The MS sort keeps up to 500 peaks, so all three MS peaks go out and both MS/MS scans
         // name 1 as parent.
         return mgxHeader(input) + mgxMs(kMsPeaks) + mgxMsms(2, scan1(), 1) +
                mgxMsms(3, scan2(), 1);
       }},
      {"MGX: the MS scan's top 1",
       {"RbMGX=1", "EMaxMSPEaks=1"},
       false,
       "Dynamic",
       kHead + Lines{"Sorting peaks on MS level", "Keeping 1 peeks per ms scan", kSort, kCount,
                     kStatus, kLowIntensity3, kLink},
       [](const std::string& input) {
         // A limit of 1 keeps 200000, the most intense MS peak.
         return mgxHeader(input) + mgxMs({"300.2 200000"}) + mgxMsms(2, scan1(), 1) +
                mgxMsms(3, scan2(), 1);
       }},
      {"MGX: MS peaks of at least 150000",
       {"RbMGX=1", "RbMSIntensity=1", "EMsCutoffInt=150000"},
       false,
       "Dynamic",
       kHead + Lines{"Status: Removing MS peaks with intensities below 150000",
                     "Done: Removed low-intensity ms-peaks", kSort, kCount, kStatus, kLowIntensity3,
                     kLink},
       [](const std::string& input) {
         // 150000 equals the minimum and stays; 90000 goes.
         return mgxHeader(input) + mgxMs({"100.5 150000", "300.2 200000"}) +
                mgxMsms(2, scan1(), 1) + mgxMsms(3, scan2(), 1);
       }},
      {"MGX: all MS peaks",
       {"RbMGX=1", "RbMsAll=1"},
       false,
       "Dynamic",
       kHead + Lines{kSort, kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string& input) {
         // Every MS peak is written without the MS sort step or its log lines.
         return mgxHeader(input) + mgxMs(kMsPeaks) + mgxMsms(2, scan1(), 1) +
                mgxMsms(3, scan2(), 1);
       }},
      {"MGX without MS level data",
       {"RbMGX=1", "CbExportMS=0"},
       false,
       "Dynamic",
       kDefaultSteps,
       [](const std::string& input) {
         // No MS block is written, the MS/MS scans are numbered 1 and 2 with parent 0, and the
         // header still counts one MS scan.
         return mgxHeader(input) + mgxMsms(1, scan1(), 0) + mgxMsms(2, scan2(), 0);
       }},
      {"MGX: only parent scans, a parent kept",
       {"RbMGX=1", "CbParentScanOnly=1"},
       false,
       "Dynamic",
       kHead + kMsSort +
           Lines{kSort, kCount, kStatus, kLowIntensity3, kLink, "Singling out MS parent scans"},
       [](const std::string& input) {
         // The MS scan is parent of both exported scans and stays; the parent step runs last,
         // after the linking.
         return mgxHeader(input) + mgxMs(kMsPeaks) + mgxMsms(2, scan1(), 1) +
                mgxMsms(3, scan2(), 1);
       }},
      {"MGX: only parent scans, no child left",
       {"RbMGX=1", "CbParentScanOnly=1", "CbZ2=0", "CbZ3=0"},
       false,
       "Dynamic",
       kHead + kMsSort +
           Lines{kSort, kCount, kStatus, "scan 1 rejected on account of Z2",
                 "scan 2 rejected on account of Z3", kLowIntensity3, kLink,
                 "Singling out MS parent scans"},
       [](const std::string& input) { return mgxHeader(input); }},
      {"charge forced to 3",
       {"CbForceCharge=1", "EForceCharge=3"},
       false,
       "Dynamic",
       kHead + Lines{"Now: Forcing all scans to have a charge of 3",
                     "scan: 1 ;Changing charge from 2 into 3",
                     "scan: 3 ;Changing charge from 1 into 3", kSort, kCount, kStatus,
                     kLowIntensity3, kLink},
       [](const std::string&) {
         // Scans 1 and 3 are logged as changed; scan 2 already has charge 3 and is not logged, and
         // scan 3 is rejected for low intensity all the same.
         Scan forced = scan1();
         // The forced charge line has a tab and a note; mgf puts only "CHARGE=3N" into the title.
         forced.charge = "CHARGE=3N\t(forced)";
         return mgf({{2, forced}, {3, scan2()}});
       }},
      {"rejected peaks annotated in MGX",
       {"RbMGX=1", "RbGhostRejected=1", "RbSExclusionAny=1", "EScanExclusionCutoff=5"},
       true,
       "Dynamic",
       kHead + kMsSort + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [ghostPeaks](const std::string& input) {
         // A scan-exclusion cutoff of 5 keeps scan 1, with its one rejected m/z, from being
         // dropped as in the any-1 case below.
         return mgxHeader(input) + mgxMs(kMsPeaks) + mgxMsms(2, scan1(ghostPeaks), 1) +
                mgxMsms(3, scan2(), 1);
       }},
      {"rejected peaks removed in MGX",
       {"RbMGX=1", "RbRemoveRejected=1", "RbSExclusionAny=1", "EScanExclusionCutoff=5"},
       true,
       "Dynamic",
       kHead + kMsSort + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [without120](const std::string& input) {
         // Same run as above, but the rejected peak is left out of the output.
         return mgxHeader(input) + mgxMs(kMsPeaks) + mgxMsms(2, scan1(without120), 1) +
                mgxMsms(3, scan2(), 1);
       }},
      {"reject scans with any 1 of the selected",
       {"RbSExclusionAny=1"},
       true,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) {
         // Scan 1 holds m/z 120, named by the ticked rejecting entry, and is dropped; scan 2 holds
         // none.
         return mgf({{2, scan2()}});
       }},
      {"reject scans with all selected rejectors",
       {"RbSExclusionAll=1"},
       true,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) {
         // With one rejecting entry ticked, "all" asks for the same peak as "any 1".
         return mgf({{2, scan2()}});
       }},
      {"reject scans with none of the selected: all",
       {"RbSExclusionNone=1"},
       true,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) { return Lines{}; }},
      {"rejection with nothing ticked",
       {"RbSExclusionAny=1"},
       false,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       defaultOutput},
      {"keep scans with any 1 of the selected",
       {"RbSinclusionAny=1"},
       true,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) {
         // Scan 2 holds m/z 600, named by the ticked including entry, and is the only one kept.
         return mgf({{2, scan2()}});
       }},
      {"keep scans with any 2 of the selected",
       {"RbSinclusionAny=1", "EScanInclusionCutoff=2"},
       true,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) { return Lines{}; }},
      {"keep scans with all selected includers",
       {"RbSinclusionAll=1"},
       true,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [](const std::string&) {
         // With one including entry ticked, "all" asks for the same peak as "any 1".
         return mgf({{2, scan2()}});
       }},
      {"keep scans with none of the selected: all, rejector still applies",
       {"RbSinclusionNone=1"},
       true,
       "Dynamic",
       kHead + Lines{kSort} + kListLines + Lines{kCount, kStatus, kLowIntensity3, kLink},
       [without120](const std::string&) {
         // Both scans stay, and the ticked rejecting entry still takes peak 120 out of scan 1.
         return mgf({{2, scan1(without120)}, {3, scan2()}});
       }},
  };
  // Each case gets a fresh folder, settings, list, log and state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string input = dir.write("fixture.mgf", kFixture);
    FilterSettings settings;
    for (const std::string& option : c.options) {
      const size_t equals = option.find('=');
      // setOption must give a false result for every option here; the value is all text after the
      // first '='.
      ASSERT_FALSE(setOption(settings, option.substr(0, equals), option.substr(equals + 1)));
    }
    lists::PeakListState list;
    RecordingHost host;
    // The list is read in every case but its entries are selected only when the case ticks them.
    lists::ReadInExclusionlist(list, dir.write("list.txt", kList), host);
    if (c.tickList) lists::Button4Click(list);
    // The lines logged while reading the list are not part of the expected run log.
    host.lines.clear();
    FilterState state;
    BStartClick(state, settings, list, {input}, host);

    // The output name is the prefix, "_", the full input name and then ".MGX" or ".MGF", as in
    // "Dynamic_fixture.mgf.MGF".
    const std::string output =
        dir.file(std::string(c.prefix) + "_fixture.mgf" + (settings.RbMGX ? ".MGX" : ".MGF"));
    // The steps of a case sit between the fixed lines of loading one file and those of saving it;
    // logWithoutTime puts <time> where the scan count line has its time.
    const Lines expectedLog =
        Lines{"Now: Flushing between files", "Status: Loading a file", "Read lines: 70 lines",
              "<time> : 4 scans in toto", "Done: Loading " + input} +
        c.steps +
        Lines{"Saving file " + output, "Now: Flushing between files", "[message] formatting done!",
              "ALL DONE!"};
    EXPECT_EQ(host.logWithoutTime(), expectedLog);
    // The output file must match the expected lines joined by test::joinLines.
    EXPECT_EQ(test::readFile(output), test::joinLines(c.output(input)));
  }
}

}  // namespace
}  // namespace orbenal::filter
