/*
 * Tests reading in/exclusion list files and loading them into the grid. parsePeakList reads tag
 * lines (<GROUP>name, </GROUP>, <INCLUDE>, <EXCLUDE>) whose state applies to the data lines after
 * them, and tab-separated data lines of mass and annotation. A bad data line stops the reading,
 * with file and line in the message. ReadInExclusionlist reads a file, logs it and fills the grid.
 * Button4Click and Button5Click then tick and untick the grid rows together with their entries.
 */
#include "lists/peak_list.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/test_support.h"

namespace orbenal::lists {
namespace {

using test::RecordingHost;
using test::TempDir;

std::vector<Tpeaklist> parse(const std::string& text) {
  std::vector<Tpeaklist> list;
  parsePeakList(list, text, "list.txt");
  return list;
}

TEST(PeakListFile, GroupsAndMarksApplyToTheDataLinesAfterThem) {
  // The exclude mark set in the Keratin group does not reach the Standard entry: the end of a
  // group clears the marks.
  const auto list = parse(
      "# contaminants\n<GROUP>Keratin\n<EXCLUDE>\n804.42\tK1 peptide\n842.51\tK2 "
      "peptide\n</GROUP>\n"
      "<GROUP>Standard\n<INCLUDE>\n445.12\tlock mass\n</GROUP>\n");
  ASSERT_EQ(list.size(), 3u);
  const struct {
    float peak;
    const char* annotation;
    const char* group;
    bool keep;
    bool remove;
  } expected[] = {{804.42f, "K1 peptide", "Keratin", false, true},
                  {842.51f, "K2 peptide", "Keratin", false, true},
                  {445.12f, "lock mass", "Standard", true, false}};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].Peak, expected[i].peak);
    EXPECT_EQ(list[i].Annotation, expected[i].annotation);
    EXPECT_EQ(list[i].Group, expected[i].group);
    EXPECT_EQ(list[i].KeepPeak, expected[i].keep);
    EXPECT_EQ(list[i].RemovePeak, expected[i].remove);
    EXPECT_FALSE(list[i].Selected);
  }
}

TEST(PeakListFile, LinesAreReadByTheirFirstField) {
  struct Case {
    const char* name;
    const char* text;
    const char* annotation;  // of the single entry, or nullptr for none
    const char* group;
    bool keep;
    bool remove;
  };
  // The mass is the first non-empty tab field and the annotation the next. A </GROUP> clears the
  // marks but leaves the name in place, and it does so even when written after a #. A new <GROUP>
  // keeps the marks. A group name is the text right after the tag, cut to 20 characters with
  // blanks kept, and it is empty when a tab follows the tag.
  const Case cases[] = {
      {"fields after the second are ignored", "500.5\tabc\tdef", "abc", "", false, false},
      {"leading and doubled tabs", "\t\t500.5\t\tabc", "abc", "", false, false},
      {"a # in the first field: comment", "# 500.5\tabc", nullptr, "", false, false},
      {"a # in the annotation is kept", "500.5\tnote #3", "note #3", "", false, false},
      {"group names stop at 20 characters", "<GROUP>ABCDEFGHIJKLMNOPQRSTUVWXYZ\n1\tx", "x",
       "ABCDEFGHIJKLMNOPQRST", false, false},
      {"a name after a tab is lost", "<GROUP>\tKeratin\n1\tx", "x", "", false, false},
      {"the end of a group keeps its name", "<GROUP>A\n<INCLUDE>\n</GROUP>\n1\tx", "x", "A", false,
       false},
      {"a commented end still ends the group", "<INCLUDE>\n#</GROUP>\n1\tx", "x", "", false, false},
      {"both marks", "<INCLUDE>\n<EXCLUDE>\n1\tx", "x", "", true, true},
      {"a new group keeps the marks", "<EXCLUDE>\n<GROUP>B\n1\tx", "x", "B", false, true},
      {"blanks around the group name stay", "<GROUP> K \n1\tx", "x", " K ", false, false},
      {"only tags and comments", "<GROUP>A\n<INCLUDE>\n# x\n\n", nullptr, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto list = parse(c.text);
    if (c.annotation == nullptr) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Annotation, c.annotation);
    EXPECT_EQ(list[0].Group, c.group);
    EXPECT_EQ(list[0].KeepPeak, c.keep);
    EXPECT_EQ(list[0].RemovePeak, c.remove);
  }
}

TEST(PeakListFile, BadDataLinesStopTheReadingWithFileAndLine) {
  std::vector<Tpeaklist> list;
  try {
    // The blank second line is skipped and the first entry is stored; "2x" on the third line stops
    // the reading there, so entry 3 is never read.
    parsePeakList(list, "1\ta\n\n2x\tb\n3\tc\n", "list.txt");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "list.txt:3: '2x' is not a valid floating point value");
  }
  EXPECT_EQ(list.size(), 1u);
  try {
    // A data line with a mass but no annotation field fails with the index message, and the entry
    // stored by the earlier call is still there afterwards.
    parsePeakList(list, "4", "list.txt");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "list.txt:1: List index out of bounds (1)");
  }
  EXPECT_EQ(list.size(), 1u);
}

TEST(ReadInExclusionlist, FillsTheGridOrReportsTheMissingFile) {
  TempDir dir;
  PeakListState state;
  RecordingHost host;
  // A missing file is logged rather than thrown, and the grid ends with a single row.
  ReadInExclusionlist(state, dir.file("missing.txt"), host);
  EXPECT_EQ(host.lines,
            std::vector<std::string>{"Error: file not found: " + dir.file("missing.txt")});
  EXPECT_EQ(state.Grid.size(), 1u);

  const std::string path = dir.write("list.txt", "<INCLUDE>\n0.75\ta\n100\tb\n123.456789\tc\n");
  ReadInExclusionlist(state, path, host);
  EXPECT_EQ(host.lines.back(), "Now: Reading file " + path);
  // Three entries give five rows. The number column holds the entry's zero-based index, masses
  // show at most four decimals and no leading zero, and every row carries the includer mark from
  // the <INCLUDE> tag.
  ASSERT_EQ(state.Grid.size(), 5u);  // three entries and two empty rows
  const char* masses[] = {".75", "100", "123.4568"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(state.Grid[i].number, std::to_string(i));
    EXPECT_EQ(state.Grid[i].mass, masses[i]);
    EXPECT_TRUE(state.Grid[i].includer);
    EXPECT_FALSE(state.Grid[i].selected);
  }
  EXPECT_TRUE(state.Grid[3].number.empty());

  // Button4Click ticks the filled rows and their entries but not the empty rows; Button5Click
  // clears both again.
  Button4Click(state);
  EXPECT_TRUE(state.Grid[2].selected && state.PeakList[2].Selected);
  EXPECT_FALSE(state.Grid[3].selected);
  Button5Click(state);
  EXPECT_FALSE(state.Grid[2].selected || state.PeakList[2].Selected);

  PeakListState failed;
  // A failed read throws after storing the entries before the bad line, and the grid is left at a
  // single row.
  EXPECT_THROW(ReadInExclusionlist(failed, dir.write("bad.txt", "1\ta\nx\tb\n"), host), Error);
  EXPECT_EQ(failed.PeakList.size(), 1u);
  EXPECT_EQ(failed.Grid.size(), 1u);
}

TEST(ReadInExclusionlist, RelativeNamesAreReadFromTheCurrentFolder) {
  TempDir dir;
  dir.write("InExclusionList.txt", "");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  PeakListState state;
  RecordingHost host;
  // The relative name is read from the current folder and logged as the canonical full path; an
  // empty list file gives a grid of two empty rows.
  ReadInExclusionlist(state, kInExclusionListName, host);
  std::filesystem::current_path(previous);
  EXPECT_EQ(host.lines, std::vector<std::string>{"Now: Reading file " +
                                                 std::filesystem::canonical(dir.path()).string() +
                                                 "/InExclusionList.txt"});
  EXPECT_EQ(state.Grid.size(), 2u);
}

}  // namespace
}  // namespace orbenal::lists
