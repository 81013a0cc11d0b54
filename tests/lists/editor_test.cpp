/*
 * Tests the editor for the inclusion list text file, and the formatting of list entries back into
 * list file text. The editor opens its file by a name relative to the current folder, so inFolder
 * switches the folder for each step. The formatPeakList output is checked by parsing it back.
 */
#include "lists/editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/error.h"
#include "lists/peak_list.h"
#include "support/test_support.h"

namespace orbenal::lists {
namespace {

using test::RecordingHost;
using test::TempDir;

// Runs f with the current folder set to dir.
template <typename F>
void inFolder(const TempDir& dir, F f) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  f();
  std::filesystem::current_path(previous);
}

TEST(ListEditor, OpensEditsAndSavesInclusionlistTxt) {
  TempDir dir;
  EditorState editor;
  RecordingHost host;
  inFolder(dir, [&] {
    // With no Inclusionlist.txt present, the editor reports "File not found." and keeps the
    // caption "Editor", and saving then throws Error.
    EditInclusionlist(editor, host);  // no file yet
    EXPECT_THROW(Savefile1Click(editor, host), Error);
  });
  EXPECT_EQ(host.lines, std::vector<std::string>{"[message] File not found."});
  EXPECT_EQ(editor.caption, "Editor");

  dir.write("Inclusionlist.txt", "a\tb\nc");
  inFolder(dir, [&] {
    EditInclusionlist(editor, host);
    editor.lines.push_back("d");
    // Saving ends every line, the last one too, with CR LF, although the file was read with a bare
    // LF and no final line end.
    Savefile1Click(editor, host);
    editor.lines.clear();
    // Clearing the lines and opening again reloads the text as saved, one element per line without
    // line ends.
    EditInclusionlist(editor, host);  // again: the file as saved
  });
  EXPECT_EQ(editor.caption, "Current file: Inclusionlist.txt");
  EXPECT_EQ(test::readFile(dir.file("Inclusionlist.txt")), "a\tb\r\nc\r\nd\r\n");
  EXPECT_EQ(editor.lines, (std::vector<std::string>{"a\tb", "c", "d"}));
  EXPECT_EQ(host.lines.back(), "[message] Changes saved");
}

TEST(FormatPeakList, ReadsBackToTheSameEntries) {
  const std::vector<Tpeaklist> entries = {
      {false, 804.42f, "K1 peptide", false, true, "Keratin"},
      {false, 842.51f, "K2", false, true, "Keratin"},
      {false, 445.12f, "lock mass", true, false, "Standard"},
      {false, 0.75f, "both", true, true, "Standard"},
      {false, 1e-5f, "no group", false, false, ""},
      {true, 129.1378f, "NOISE", false, true, "NOISE"},
  };
  std::vector<Tpeaklist> back;
  // The formatted lines are joined with CR LF, as a saved file holds them. Peaks are compared
  // exactly, so values like 1e-5 and 129.1378 must read back as the same floats; Selected is not
  // among the compared fields.
  parsePeakList(back, test::joinLines(formatPeakList(entries), "\r\n"), "list.txt");
  ASSERT_EQ(back.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].Peak, entries[i].Peak);
    EXPECT_EQ(back[i].Annotation, entries[i].Annotation);
    EXPECT_EQ(back[i].Group, entries[i].Group);
    EXPECT_EQ(back[i].KeepPeak, entries[i].KeepPeak);
    EXPECT_EQ(back[i].RemovePeak, entries[i].RemovePeak);
  }
}

}  // namespace
}  // namespace orbenal::lists
