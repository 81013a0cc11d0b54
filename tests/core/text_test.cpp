/*
 * Tests the text helpers: splitting on a character, numbered lines over CR LF, LF and CR endings,
 * the search for the next line end, reading a file in the encoding chosen by its byte order mark,
 * reading a file in pieces that end on whole lines, and OutputFile, which only replaces its target
 * on commit. The line end search is checked on random text against std::string::find_first_of.
 * Errors are checked to name the file.
 */
#include "core/text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "core/error.h"
#include "core/output_file.h"
#include "support/test_support.h"

namespace orbenal::core {
namespace {

using test::TempDir;

// Copies the views into strings so EXPECT_EQ can compare them with string lists and print both.
std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

TEST(SplitOnChar, DropsPiecesWithoutVisibleTextAndTrimsNothing) {
  using V = std::vector<std::string>;
  // The empty piece before the first tab is dropped.
  EXPECT_EQ(strings(SplitOnTab("\t500.5\tabc\tdef")), (V{"500.5", "abc", "def"}));
  EXPECT_EQ(strings(SplitOnTab("\t\t\t500.5\t\tabc")), (V{"500.5", "abc"}));
  // A piece with visible text keeps its spaces, while pieces of only blanks or a lone control byte
  // are dropped.
  EXPECT_EQ(strings(SplitOnTab("\t <GROUP>x \t  \t\x01")), (V{" <GROUP>x "}));
  EXPECT_EQ(strings(SplitOnChar(" 100.5  2000", ' ')), (V{"100.5", "2000"}));
  EXPECT_TRUE(SplitOnTab("\t").empty());
  EXPECT_EQ(RemoveBlanks(" a b\tc "), "ab\tc");
  EXPECT_EQ(CommaToPoint("445,12 2,5"), "445.12 2.5");
}

TEST(Lines, EndAtCrLfLfOrCr) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // "a\r\n" ends with a line end and gives no empty line after it, while LF followed by CR is two
  // line ends with an empty line between.
  const Case cases[] = {
      {"empty", "", {}},
      {"one line without end", "a", {"a"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"mixed, with empty lines", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"only an end", "\r\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    int64_t expectedNumber = 1;
    // Line numbers start at 1 and go up by one for every line, empty ones included.
    for (const auto& [number, line] : Lines(c.text)) {
      EXPECT_EQ(number, expectedNumber++);
      lines.emplace_back(line);
    }
    EXPECT_EQ(lines, c.lines);
    // test::countLines must agree with the number of lines Lines gives.
    EXPECT_EQ(test::countLines(c.text), static_cast<int64_t>(c.lines.size()));
  }
}

TEST(LineEndFinder, FindsTheFirstCrOrLfFromAnyPlace) {
  std::mt19937 random(9);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const size_t size = random() % 400;
    for (size_t i = 0; i < size; ++i) {
      const unsigned pick = random() % 40;
      // CR and LF each come about once in 40 characters, so long stretches without a line end
      // occur.
      text += pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<char>('a' + pick % 26);
    }
    LineEndFinder finder(text);
    // The step may be 0, and the end of the text itself is among the starting points.
    for (size_t from = 0; from <= text.size(); from += random() % 70) {
      // find_first_of gives npos when no end follows; std::min turns that into the text size,
      // which is where the finder must stop.
      const size_t expected = std::min(text.find_first_of("\r\n", from), text.size());
      ASSERT_EQ(finder.from(text.data() + from) - text.data(), static_cast<ptrdiff_t>(expected))
          << round << " from " << from;
    }
  }
}

TEST(ReadTextFile, ByteOrderMarksSelectTheEncoding) {
  TempDir dir;
  // Without a byte order mark the bytes pass through unchanged.
  EXPECT_EQ(readTextFile(dir.write("plain", "a\xe9")), "a\xe9");
  // After the UTF-8 mark, the two-byte sequence comes out as the single byte 0xE9 and the
  // three-byte one, which has no single-byte form, as '?'.
  EXPECT_EQ(readTextFile(dir.write("utf8",
                                   "\xEF\xBB\xBF"
                                   "a\xC3\xA9\xE2\x82\xAC")),
            "a\xe9?");
  // The length 6 is given because the text holds NUL bytes, where a C string would end.
  EXPECT_EQ(readTextFile(dir.write("utf16le", std::string("\xFF\xFE"
                                                          "a\0\xE9\0",
                                                          6))),
            "a\xe9");
  EXPECT_EQ(readTextFile(dir.write("utf16be", std::string("\xFE\xFF\0a\0\xE9", 6))), "a\xe9");
  try {
    readTextFile(dir.file("missing"));
    ADD_FAILURE();
  } catch (const Error& e) {
    // The message is the path, ": Cannot open file: " and the system's reason.
    EXPECT_EQ(std::string(e.what()),
              dir.file("missing") + ": Cannot open file: No such file or directory");
  }
  // A directory given as the file also throws.
  EXPECT_THROW(readTextFile(dir.path().string()), Error);
}

TEST(TextPieces, CutOnlyAfterWholeLinesAndNeverInsideCrLf) {
  TempDir dir;
  // The first read takes 4 MiB: let it end between a CR and its LF, then on a lone CR.
  std::string text(4194303, 'x');
  // With 4194303 x's the CR is byte 4194303, the last of a 4194304-byte (4 MiB) first read, and
  // its LF is the first byte after it.
  text += "\r\nabc\n";
  text += std::string(4194300, 'y') + "\r";
  text += "z";
  const std::string path = dir.write("pieces.txt", text);
  TextPieces pieces(path);
  std::string joined;
  std::vector<std::string> list;
  for (std::string_view piece; pieces.next(piece);) {
    joined += piece;
    list.emplace_back(piece);
  }
  EXPECT_EQ(joined, text);
  // At least two pieces, so at least one cut was made.
  ASSERT_GE(list.size(), 2u);
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    const char last = list[i].back();
    EXPECT_TRUE(last == '\n' || last == '\r') << i;                  // whole lines
    // A piece ending in CR followed by one starting with LF would have split a CR LF pair.
    EXPECT_FALSE(last == '\r' && list[i + 1].front() == '\n') << i;  // CR LF kept together
  }
  EXPECT_THROW(TextPieces(dir.file("missing")), Error);
}

TEST(OutputFile, AppearsOnlyWhenCommitted) {
  TempDir dir;
  const std::string path = dir.write("out.txt", "earlier");
  {
    OutputFile file(path);
    file.writeLine("half");
  }  // no commit: an error or an abort
  // Without commit the old content stays, and the directory still holds only this file, so nothing
  // written before the abort is left beside it.
  EXPECT_EQ(test::readFile(path), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  writeLinesFile(path, {"one", "", "two"});
  // writeLinesFile ends every line with CR LF, the last one and the empty one included.
  EXPECT_EQ(test::readFile(path), "one\r\n\r\ntwo\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The committed file gets mode 0666 filtered by the umask, as a newly created file would.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(OutputFile, FailuresNameTheFile) {
  TempDir dir;
  // A missing folder makes the constructor throw.
  EXPECT_THROW(OutputFile(dir.file("no/such/folder/out.txt")), Error);
  std::filesystem::create_directory(dir.file("taken"));
  // The target is a directory, so the constructor, writeLine or commit fails; whichever it is, its
  // message must start with the path and ": ".
  try {
    OutputFile file(dir.file("taken"));
    file.writeLine("x");
    file.commit();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(dir.file("taken") + ": ", 0), 0u) << e.what();
  }
  // After the failure the directory holds only "taken", so no partly written file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace orbenal::core
