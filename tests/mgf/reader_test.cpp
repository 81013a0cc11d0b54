/*
 * LoadMGX reads an MGF/MGX text file into a FilterState, one GTScan per BEGIN IONS block. The keys
 * of each block fill the scan's fields, and its peak lines fill a shared slot array, where each
 * scan owns a run that starts with two empty slots. readOneScan wraps lines in scan markers and
 * loads them with test::loadText, errorOf loads a file and returns the error text after the path,
 * and peaksOf lists a scan's slots as m/z and intensity pairs. The tests pin key parsing, peak
 * floors, line ends, the log and error messages with file and line. They also check that reading
 * in pieces, on threads or line by line gives the same table.
 */
#include "mgf/reader.h"

#include <gtest/gtest.h>

#include <random>

#include "core/error.h"
#include "core/text.h"
#include "support/test_support.h"

namespace orbenal::mgf {
namespace {

using test::RecordingHost;
using test::TempDir;

// One scan holding the given lines between its markers.
GTScan readOneScan(const std::string& lines, FilterState& state) {
  // The state receives the scan and its slots; what is returned is a copy of scan 0.
  test::loadText(state, "BEGIN IONS\n" + lines + "\nEND IONS\n");
  return state.ScanTable.at(0);
}

GTScan readOneScan(const std::string& lines) {
  FilterState state;
  return readOneScan(lines, state);
}

// Returns the error message with the leading file path cut off, as ":line: text", or "no error"
// when loading succeeds; path, when given, receives the written file's name.
std::string errorOf(const std::string& text, std::string* path = nullptr) {
  TempDir dir;
  FilterState state;
  RecordingHost host;
  const std::string file = dir.write("bad.mgf", text);
  if (path) *path = file;
  try {
    LoadMGX(state, file, host);
  } catch (const Error& e) {
    // The message is taken to start with the path, which the bad-input test checks for every
    // error.
    return std::string(e.what()).substr(file.size());
  }
  return "no error";
}

std::vector<std::pair<float, float>> peaksOf(const FilterState& state, const GTScan& scan) {
  std::vector<std::pair<float, float>> peaks;
  // Offsets run from 0, so the scan's two empty slots come first in the list.
  for (uint32_t k = 0; k < scan.slotCount; ++k) {
    peaks.emplace_back(state.Slots.mz[scan.firstSlot + k],
                       state.Slots.intensity[scan.firstSlot + k]);
  }
  return peaks;
}

TEST(LoadMGX, ChargeTakesTheLeadingNumberOfThreeColumnsAndKeepsItsText) {
  struct Case {
    const char* line;
    int32_t numcharge;
  };
  // The number is read with commas made points; the text keeps them.
  const Case cases[] = {{"CHARGE=2+", 2},    {"CHARGE=10+", 10},      {"CHARGE=2-", 2},
                        {"CHARGE=-2", -2},   {"CHARGE=2+ and 3+", 2}, {"CHARGE=", 0},
                        {"CHARGE=2+,3+", 2}, {"CHARGE=2,5", 2},       {"TITLE=a,b CHARGE=3", 0}};
  // numcharge is read from columns 8 to 10 of the line, which are the three characters after a
  // leading CHARGE=, with commas made points: "10+" gives 10, "2,5" gives 2 and "-2" gives -2. Any
  // line holding the key sets charge to the whole line. So the TITLE line counts too, but its
  // columns hold no number and give 0.
  for (const Case& c : cases) {
    const GTScan scan = readOneScan(c.line);
    EXPECT_EQ(scan.numcharge, c.numcharge) << c.line;
    EXPECT_EQ(scan.charge, c.line);
  }
  // In the title, unlike in charge, commas become points.
  EXPECT_EQ(readOneScan("TITLE=a,b CHARGE=3").title, "TITLE=a.b CHARGE=3");
}

TEST(LoadMGX, PepmassGivesMzAndIntensity) {
  struct Case {
    const char* line;
    float mz;
    float intensity;
    const char* text;
  };
  const Case cases[] = {
      {"PEPMASS=445.12", 445.12f, 0, ""},
      {"PEPMASS=445.12 55", 445.12f, 0, "0"},
      {"PEPMASS=445.12 1000.1", 445.12f, 1000.1f, "1000.09997558594"},
      {"PEPMASS=445,12 2000", 445.12f, 2000, "2000"},
      {"PEPMASS=445.12 ", 445.12f, 0, "0"},
      {"PEPMASS= ", 0, 0, "0"},
      {"PEPMASS=", 0, 0, ""},
      {"PEPMASS=445.12    ", 445.12f, 0, "0"},
  };
  // The intensity after the blank is kept only above a floor, so 55 gives 0 while 2000 stays. The
  // text is the stored value printed back, "1000.09997558594" for the float nearest 1000.1, and
  // stays empty when no blank follows the mass.
  for (const Case& c : cases) {
    const GTScan scan = readOneScan(c.line);
    EXPECT_EQ(scan.precursorMZ, c.mz) << c.line;
    EXPECT_EQ(scan.FPrecursorIntensity, c.intensity) << c.line;
    EXPECT_EQ(scan.SprecursorIntensity, c.text) << c.line;
  }
}

TEST(LoadMGX, ColumnKeysTakeFixedWidths) {
  // Values are cut to fixed widths before conversion. SCANS keeps 5 characters, RTINSECONDS reads
  // the integer part of its first 5 characters ("1234.56" gives 1234, "123456" gives 12345), and
  // TIC reads 10 ("123456789012" gives 1234567890). POLARITY loses its quotes, an empty BASE PEAK
  // or PARENT SCAN gives 0, and a scan already at MS level 1 keeps no parent.
  EXPECT_EQ(readOneScan("SCANS=1234").finnegan, "1234");
  EXPECT_EQ(readOneScan("SCANS=1234567").finnegan, "12345");
  EXPECT_EQ(readOneScan("RTINSECONDS=1234.56").IRetention, 1234);
  EXPECT_EQ(readOneScan("RTINSECONDS=123456").IRetention, 12345);
  EXPECT_EQ(readOneScan("RTINSECONDS=-1.0").IRetention, -1);
  EXPECT_EQ(readOneScan("BASE PEAK=445.1234").BasePeakMZ, 445.1234f);
  EXPECT_EQ(readOneScan("BASE PEAK=").BasePeakMZ, 0);
  EXPECT_EQ(readOneScan("BASE INTENSITY=15230.5").BasePeakIntensity, 15230.5f);
  EXPECT_EQ(readOneScan("TIC=123456789012").TotalIonCount, 1234567890.0f);
  EXPECT_EQ(readOneScan("PARENTINTENSITY=2500").FPrecursorIntensity, 2500);
  EXPECT_EQ(readOneScan("PARENTINTENSITY=2500").SprecursorIntensity, "2500");
  EXPECT_EQ(readOneScan("POLARITY=+").polarity, "+");
  EXPECT_EQ(readOneScan("POLARITY=\"-\"").polarity, "-");
  EXPECT_EQ(readOneScan("PARENT SCAN=12").MS1parent, 12);
  EXPECT_EQ(readOneScan("MS LEVEL=1\nPARENT SCAN=12").MS1parent, 0);
  EXPECT_EQ(readOneScan("PARENT SCAN=").MS1parent, 0);
}

TEST(LoadMGX, TitleFeedsEveryKeyItHolds) {
  const GTScan scan =
      readOneScan("TITLE=SCAN 1; Finnegan 12; level: 2; Precursor: 500Charge: CHARGE=3+");
  EXPECT_EQ(scan.title, "TITLE=SCAN 1; Finnegan 12; level: 2; Precursor: 500Charge: CHARGE=3+");
  EXPECT_EQ(scan.charge, scan.title);
  EXPECT_EQ(scan.numcharge, 0);  // columns 8 to 10 of the title
  EXPECT_EQ(readOneScan("TITLE=x\nCHARGE=3+").numcharge, 3);
}

TEST(LoadMGX, NeutralMassUsesTheHydrogenAtom) {
  // 500.5 less the hydrogen mass, times charge 2, is about 998.98435, held as the float
  // 998.984375; without a charge the neutral mass stays 0.
  EXPECT_EQ(readOneScan("PEPMASS=500.5\nCHARGE=2+").precursormass, 998.984375f);
  EXPECT_EQ(readOneScan("PEPMASS=500.5").precursormass, 0);
}

TEST(LoadMGX, PeaksAboveTheFloorsFillSlotsFromTwo) {
  FilterState state;
  // "100.5 100" falls below the intensity floor and "10.0 5000" below the m/z floor, so neither
  // gets a slot; "9 9 9" is dropped too. A blank line is skipped and a third field such as "2+" is
  // ignored. Exponents, commas as points and tabs between fields are accepted.
  const GTScan scan = readOneScan(
      "TITLE=t\n100.5 100\n10.0 5000\n250.1 3.5e3 2+\n300,25 400\n100.5\t2000\n  \n9 9 9", state);
  using P = std::vector<std::pair<float, float>>;
  EXPECT_EQ(peaksOf(state, scan),
            (P{{0, 0}, {0, 0}, {250.1f, 3500}, {300.25f, 400}, {100.5f, 2000}}));
  for (uint32_t k = 0; k < scan.slotCount; ++k) {
    // Peaks start kept and not HIPeak; the two empty slots have neither flag.
    EXPECT_EQ(state.Slots.KeepPeak[scan.firstSlot + k], k >= 2);
    EXPECT_EQ(state.Slots.HIPeak[scan.firstSlot + k], 0);
  }
}

TEST(LoadMGX, EveryScanStartsItsPeaksAtSlotTwo) {
  FilterState state;
  test::loadText(state,
                 "BEGIN IONS\n200 300\n201 300\nTITLE=late\n202 300\nEND IONS\n"
                 "BEGIN IONS\n300 400\nEND IONS\n");
  using P = std::vector<std::pair<float, float>>;
  // Peak lines before and after a TITLE line all belong to the open scan, and each scan's run
  // again starts with two empty slots.
  EXPECT_EQ(peaksOf(state, state.ScanTable[0]),
            (P{{0, 0}, {0, 0}, {200, 300}, {201, 300}, {202, 300}}));
  EXPECT_EQ(peaksOf(state, state.ScanTable[1]), (P{{0, 0}, {0, 0}, {300, 400}}));
}

TEST(LoadMGX, MarkersMayCarryBlanksAndTabsAtTheirEnds) {
  FilterState state;
  test::loadText(state,
                 " BEGIN IONS\t\nTITLE=a\n200 300\nEND IONS \n  BEGIN IONS\nTITLE=b\nEND IONS\n");
  ASSERT_EQ(state.ScanTable.size(), 2u);
  EXPECT_EQ(state.ScanTable[0].title, "TITLE=a");
  // Three slots: the two empty ones and the single peak.
  EXPECT_EQ(state.ScanTable[0].slotCount, 3u);
  EXPECT_EQ(state.ScanTable[1].title, "TITLE=b");
}

TEST(LoadMGX, LinesBeforeTheFirstScanAreIgnored) {
  FilterState state;
  // Before the first BEGIN IONS, key lines and even a lone number are ignored, although inside a
  // scan a lone number is an error; the MS LEVEL line counts no MS scan.
  test::loadText(
      state, "COM=x\nCHARGE=1,2,3\nMS LEVEL=1\n100.5\n#comment\nBEGIN IONS\nTITLE=a\nEND IONS\n");
  ASSERT_EQ(state.ScanTable.size(), 1u);
  EXPECT_EQ(state.ScanTable[0].charge, "");
  EXPECT_EQ(state.MSScanCounter, 0);
}

TEST(LoadMGX, LogsAndFillsTheLoadedFile) {
  TempDir dir;
  const std::string path = dir.write("a.mgx",
                                     "<FILENAME>x\n#100 200\nBEGIN IONS\nMS LEVEL=1\nEND "
                                     "IONS\nBEGIN IONS\nMS LEVEL=2\nEND IONS\n");
  FilterState state;
  RecordingHost host;
  LoadMGX(state, path, host);
  // "Read lines" reports one less than the file's line count, so these eight lines give 7 and an
  // empty file gives -1; the <FILENAME> and # lines before the first scan add no scan.
  EXPECT_EQ(host.logWithoutTime(),
            (std::vector<std::string>{"Status: Loading a file", "Read lines: 7 lines",
                                      "<time> : 2 scans in toto", "Done: Loading " + path}));
  EXPECT_EQ(state.LoadedFile.Filename, path);
  EXPECT_EQ(state.LoadedFile.ScanCount, 2);
  EXPECT_EQ(state.LoadedFile.MSScanCount, 1);
  EXPECT_EQ(state.LoadedFile.MSMSScanCount, 1);

  FilterState empty;
  RecordingHost emptyHost;
  LoadMGX(empty, dir.write("empty.mgf", ""), emptyHost);
  EXPECT_EQ(emptyHost.logWithoutTime()[1], "Read lines: -1 lines");
  EXPECT_EQ(emptyHost.logWithoutTime()[2], "<time> : 0 scans in toto");
  EXPECT_TRUE(empty.ScanTable.empty());
}

TEST(LoadMGX, LinesEndAtCrLfLfOrCr) {
  const std::string lf = "BEGIN IONS\nTITLE=a\n\n200 300\n201 400\nEND IONS\nBEGIN IONS\n300 500";
  std::string crlf;
  std::string cr;
  for (char c : lf) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  std::string mixed =
      "BEGIN IONS\r\nTITLE=a\r\r200 300\n201 400\rEND IONS\nBEGIN IONS\r\n300 500\n";
  // All four spellings must give the same scans. The first has two peaks after its blank line,
  // giving four slots with the empty pair. The second, left without END IONS, still holds its one
  // peak.
  for (const std::string& text : {lf, crlf, cr, mixed}) {
    TempDir dir;
    FilterState state;
    RecordingHost host;
    LoadMGX(state, dir.write("in.mgf", text), host);
    EXPECT_EQ(host.lines[1],
              "Read lines: " + std::to_string(test::countLines(text) - 1) + " lines");
    ASSERT_EQ(state.ScanTable.size(), 2u);
    EXPECT_EQ(state.ScanTable[0].title, "TITLE=a");
    EXPECT_EQ(peaksOf(state, state.ScanTable[0]).size(), 4u);
    EXPECT_EQ(peaksOf(state, state.ScanTable[1]).size(), 3u);
  }
}

TEST(LoadMGX, ReadsLargeFilesInPiecesWithoutCuttingLines) {
  // Over 4 MB, so that piece boundaries fall inside lines and between CR and LF.
  std::mt19937 random(5);
  std::string text;
  int64_t peaks = 0;
  const char* ends[] = {"\r\n", "\n", "\r"};
  // Line ends rotate through CR LF, LF and CR, and the text grows past 9 MB, so reading takes more
  // than two 4 MB pieces.
  for (int scan = 0; text.size() < (9 << 20); ++scan) {
    const char* end = ends[scan % 3];
    text += std::string("BEGIN IONS") + end + "TITLE=" + std::string(random() % 300, 'x') + end;
    for (int p = 0; p < 200; ++p, ++peaks) {
      text += std::to_string(100 + random() % 1000) + "." + std::to_string(random() % 10000) + " " +
              std::to_string(200 + random() % 100000) + end;
    }
    text += std::string("END IONS") + end;
  }
  TempDir dir;
  FilterState state;
  RecordingHost host;
  LoadMGX(state, dir.write("large.mgf", text), host);
  EXPECT_EQ(host.lines[1], "Read lines: " + std::to_string(test::countLines(text) - 1) + " lines");
  int64_t slots = 0;
  // With the kFirstPeakSlot empty slots of each scan left out, the slots must equal the peak lines
  // written, so no line is lost or split where a piece ends.
  for (const GTScan& scan : state.ScanTable) slots += scan.slotCount - kFirstPeakSlot;
  EXPECT_EQ(slots, peaks);
}

// Every field the reader fills, scan by scan, with the scan's slots.
std::string tableDump(const FilterState& state) {
  std::string dump =
      std::to_string(state.MSScanCounter) + " " + std::to_string(state.MSMSScanCounter) + "\n";
  for (const GTScan& s : state.ScanTable) {
    dump += s.title + "|" + s.charge + "|" + s.finnegan + "|" + s.polarity + "|" +
            s.SprecursorIntensity + "|" + std::to_string(s.numcharge) + "|" +
            std::to_string(s.MSlevel) + "|" + std::to_string(s.IRetention) + "|" +
            std::to_string(s.MS1parent) + "|" + std::to_string(s.precursorMZ) + "|" +
            std::to_string(s.precursormass) + "|" + std::to_string(s.FPrecursorIntensity) + "|" +
            std::to_string(s.BasePeakMZ) + "|" + std::to_string(s.BasePeakIntensity) + "|" +
            std::to_string(s.TotalIonCount) + "|" + std::to_string(s.firstSlot) + "|" +
            std::to_string(s.slotCount) + "\n";
  }
  for (size_t k = 0; k < state.Slots.size(); ++k) {
    dump += std::to_string(state.Slots.mz[k]) + " " + std::to_string(state.Slots.intensity[k]) +
            " " + std::to_string(state.Slots.KeepPeak[k]) + std::to_string(state.Slots.HIPeak[k]) +
            "\n";
  }
  return dump;
}

// A file read in parts on several threads gives the table, the log and the errors of
// one read line by line, whatever falls at the cuts: key lines between scans (which
// change the scan before), scans without an end, indented or trailing-blank markers,
// mixed line ends, comments.
TEST(LoadMGX, ReadingInPartsOnThreadsChangesNothing) {
  std::mt19937 random(11);
  const char* ends[] = {"\r\n", "\n", "\r"};
  // A key line before the first scan must be ignored the same way by every part and thread count.
  std::string text = "COM=before the first scan\n";
  for (int scan = 0; text.size() < (6 << 20); ++scan) {
    const char* end = ends[random() % 3];
    const char* begins[] = {"BEGIN IONS", "BEGIN IONS \t", "  BEGIN IONS"};
    text += std::string(begins[random() % 3]) + end + "TITLE=t" + std::to_string(scan) + end;
    text += "MS LEVEL=" + std::to_string(1 + random() % 2) + end + "CHARGE=2+" + end;
    text += "PEPMASS=" + std::to_string(300 + random() % 900) + ".25 " +
            std::to_string(random() % 100000) + end;
    // One long scan across the end of the first piece (pieces are 4 MB): the next piece
    // goes on with it.
    const bool acrossPieces = text.size() > (4 << 20) - (20 << 10) && text.size() < (4 << 20);
    for (int p = acrossPieces ? 8000 : static_cast<int>(random() % 300); p > 0; --p) {
      text += std::to_string(50 + random() % 1500) + "." + std::to_string(random() % 10000) +
              (random() % 50 == 0 ? "\t" : " ") + std::to_string(random() % 2000) + end;
    }
    if (random() % 10 == 0) text += std::string("# a comment") + end;
    if (random() % 10 != 0) text += std::string("END IONS") + end;
    if (random() % 10 == 0) text += "SCANS=" + std::to_string(scan) + end + "500.5 1000" + end;
  }
  TempDir dir;
  const std::string file = dir.write("parts.mgf", text);
  FilterState whole;
  RecordingHost wholeHost;
  // The fourth argument is the thread count; one thread gives the line-by-line reference table and
  // log.
  LoadMGX(whole, file, wholeHost, 1);
  for (int threads : {2, 3, 7}) {
    FilterState parts;
    RecordingHost partsHost;
    LoadMGX(parts, file, partsHost, threads);
    // The dumps are compared as whole strings, and the log must have as many lines with the same
    // line count.
    EXPECT_TRUE(tableDump(parts) == tableDump(whole)) << threads;  // too long to print
    ASSERT_EQ(partsHost.lines.size(), wholeHost.lines.size());
    EXPECT_EQ(partsHost.lines[1], wholeHost.lines[1]) << threads;  // the line count
  }

  // An error in a late part names the line it names read line by line; so does the
  // first of two errors in different parts.
  for (const std::string& bad : {text + "BEGIN IONS\nPEPMASS=x\n",
                                 text.substr(0, text.size() / 2) + "\nBEGIN IONS\n1\n" +
                                     text.substr(text.size() / 2) + "\nBEGIN IONS\nTIC=y\n"}) {
    const std::string badFile = dir.write("bad.mgf", bad);
    // Holds the one-thread message, set before the three-thread run is compared with it.
    std::string expected;
    for (int threads : {1, 3}) {
      FilterState state;
      RecordingHost host;
      try {
        LoadMGX(state, badFile, host, threads);
        ADD_FAILURE() << "no error with " << threads << " threads";
      } catch (const Error& e) {
        if (threads == 1) expected = e.what();
        EXPECT_EQ(e.what(), expected) << threads;
      }
    }
  }
}

// Usual peak lines are read in runs, straight into the slots; every other line one by
// one. Indenting a peak line by a blank sends it the other way, which must give the
// same table: floors, numbers near the usual form's limits, runs broken by other lines.
TEST(LoadMGX, PeakRunsReadAsLineByLine) {
  std::mt19937 random(3);
  const auto digits = [&](int count) {
    std::string text;
    for (int d = 0; d < count; ++d) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  const auto number = [&] {
    std::string text = std::to_string(random() % 3 == 0 ? random() % 200 : random() % 5000);
    if (random() % 5 != 0) text += "." + digits(static_cast<int>(random() % 9));
    return text;
  };
  const char* const ends[] = {"\r\n", "\n", "\r"};
  // Lines outside the usual peak form that cut a run: a comment, a key, a third field, an
  // exponent, a comma as point and a blank line.
  const char* const breaks[] = {"# note", "TITLE=inside", "300 400 2+", "1e3 500", "250,5 600", ""};
  std::string usual;
  std::string indented;
  for (int scan = 0; scan < 300; ++scan) {
    const char* end = ends[scan % 3];
    usual += std::string("BEGIN IONS") + end + "TITLE=s" + std::to_string(scan) + end;
    indented += std::string("BEGIN IONS") + end + "TITLE=s" + std::to_string(scan) + end;
    for (int p = static_cast<int>(random() % 80); p > 0; --p) {
      if (random() % 30 == 0) {
        const std::string other = breaks[random() % 6];
        usual += other + end;
        indented += other + end;
        continue;
      }
      // Each peak line goes to usual as it is and to indented with one leading blank, so only the
      // reading path differs between the two files.
      const std::string line = number() + " " + number();
      usual += line + end;
      indented += " " + line + end;
    }
    usual += std::string("END IONS") + end;
    indented += std::string("END IONS") + end;
  }
  TempDir dir;
  FilterState runs;
  RecordingHost runsHost;
  LoadMGX(runs, dir.write("usual.mgf", usual), runsHost);
  FilterState oneByOne;
  RecordingHost oneByOneHost;
  LoadMGX(oneByOne, dir.write("indented.mgf", indented), oneByOneHost);
  // More than 5000 slots show that peak runs were actually read.
  EXPECT_GT(runs.Slots.size(), 5000u);
  EXPECT_TRUE(tableDump(runs) == tableDump(oneByOne));  // too long to print
  EXPECT_EQ(runsHost.lines[1], oneByOneHost.lines[1]);  // the line count
}

TEST(LoadMGX, ErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Line numbers count every line, blank ones included, and a CR LF counts as one end. A lone
  // number or an unknown line inside a scan fails with the index message. A tab inside PEPMASS
  // makes the rest of the line one bad number, PARENT SCAN must be an integer, and 1e39, beyond
  // single precision, is rejected.
  const Case cases[] = {
      {"BEGIN IONS\n100.5\nEND IONS\n", ":2: List index out of bounds (1)"},
      {"BEGIN IONS\nTITLE=a\nFOO\n", ":3: List index out of bounds (1)"},
      {"BEGIN IONS\nPEPMASS=44x.5 100\n", ":2: '44x.5' is not a valid floating point value"},
      {"BEGIN IONS\nPEPMASS=445.12\t1000\n",
       ":2: '445.12\t1000' is not a valid floating point value"},
      {"BEGIN IONS\nPEPMASS=400 abc\n", ":2: 'abc' is not a valid floating point value"},
      {"\n\nBEGIN IONS\nBASE PEAK=abc\n", ":4: 'abc' is not a valid floating point value"},
      {"BEGIN IONS\r\nPARENT SCAN=1.5\r\n", ":2: '1.5' is not a valid integer value"},
      {"BEGIN IONS\nTIC=1e39\n", ":2: '1e39' is not a valid floating point value"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.text;
  std::string path;
  EXPECT_EQ(errorOf("BEGIN IONS\n1\n", &path), ":2: List index out of bounds (1)");
  // An empty file loads without error.
  EXPECT_EQ(errorOf("", &path), "no error");
}

TEST(LoadMGX, BadInputEndsInAnErrorOrACleanTable) {
  TempDir dir;
  std::mt19937 random(3);
  std::vector<std::string> inputs = {
      std::string(10 << 20, 'x'),                                     // a 10 MB line
      "BEGIN IONS\nTITLE=a\n" + std::string(10 << 20, '1') + " 2\n",  // a 10 MB number
      "BEGIN IONS\nTITLE=a\nPEPMASS=500\n100.1 2",                    // truncated
      "BEGIN IONS\nEND IONS\nEND IONS\nBEGIN IONS\n",
  };
  std::string binary(1 << 16, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  inputs.push_back(binary);
  inputs.push_back("BEGIN IONS\n" + binary);
  // Huge lines, a huge number, a truncated peak, unmatched markers and random bytes must each
  // either load or throw an Error whose message starts with the file path and a colon.
  for (const std::string& input : inputs) {
    FilterState state;
    RecordingHost host;
    try {
      LoadMGX(state, dir.write("in.mgf", input), host);
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(dir.file("in.mgf") + ":", 0), 0u) << e.what();
    }
  }
}

TEST(LoadMGX, RealFilesLoad) {
  // Each real file must load without error, with ScanCount equal to the number of scans in the
  // table.
  for (const std::string& path : test::realFiles(".mgf")) {
    FilterState state;
    RecordingHost host;
    EXPECT_NO_THROW(LoadMGX(state, path, host)) << path;
    EXPECT_EQ(state.LoadedFile.ScanCount, static_cast<int32_t>(state.ScanTable.size())) << path;
  }
}

}  // namespace
}  // namespace orbenal::mgf
