/*
 * Tests TerminalHost, which takes log lines, per-file counters, progress steps, messages and
 * finished-file results. It writes them to a given error stream and, when given a path, to a log
 * file. A temporary FILE receives the error output, and written() reads it back. The first test
 * shows which lines each verbosity lets through to that stream, while the log file gets the same
 * lines every time. The second test drives the progress bar through four files and parses the
 * percent and file number from each drawing.
 */
#include "cli/terminal_host.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/test_support.h"

namespace orbenal::cli {
namespace {

// What a host wrote to its standard error, read back from a temporary file.
std::string written(std::FILE* err) {
  // Flushing first moves buffered output into the file, and rewinding lets the reads start from
  // its beginning.
  std::fflush(err);
  std::rewind(err);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;) text.append(buffer, n);
  return text;
}

// Every read scan counts as tested. When none was kept, one rejection covering all of them makes
// the host emit the zero-scan warning.
FileResult done(const std::string& name, int64_t read, int64_t kept) {
  FileResult result;
  result.input = "/d/" + name;
  result.output = "/d/Dynamic_" + name + ".MGF";
  result.scansRead = read;
  result.scansWritten = kept;
  result.scansTested = read;
  if (kept == 0) result.rejections = {{"no TITLE line", read}};
  return result;
}

// The same events in each mode: what standard error and the log file show.
TEST(TerminalHost, EachVerbosityShowsItsShareAndTheLogFileGetsEverything) {
  struct Case {
    Verbosity verbosity;
    std::string err;
  };
  // The summaries and warning appear only from Normal up. Quiet keeps just the error line, and
  // Verbose adds the "Now:" line.
  const std::string summaries =
      "/d/a.mgf: 3 scans read, 2 written -> /d/Dynamic_a.mgf.MGF\n"
      "/d/b.mgf: 4 scans read, 0 written -> /d/Dynamic_b.mgf.MGF\n"
      "Warning: /d/b.mgf: every scan was rejected: no TITLE line; -v shows why\n";
  const Case cases[] = {
      {Verbosity::Quiet, "Error: file not found: x\n"},
      {Verbosity::Normal, "Error: file not found: x\n" + summaries + "[message] done\n"},
      {Verbosity::Verbose,
       "Now: Reading\nError: file not found: x\n" + summaries + "[message] done\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::FILE* err = std::tmpfile();
    {
      TerminalHost host(c.verbosity, false, dir.file("run.log"), err);
      host.log("Now: Reading");
      host.log("Error: file not found: x");
      host.fileCounter(1, 2);
      host.fileDone(done("a.mgf", 3, 2));
      host.fileCounter(2, 2);
      host.fileDone(done("b.mgf", 4, 0));
      host.messageBox("done");
      host.finish();
      EXPECT_EQ(host.results().size(), 2u);
    }
    EXPECT_EQ(written(err), c.err);
    // Whatever the verbosity, the log file holds the log lines, the warning and the message, but
    // not the summary lines.
    EXPECT_EQ(test::readFile(dir.file("run.log")),
              "Now: Reading\nError: file not found: x\n"
              "Warning: /d/b.mgf: every scan was rejected: no TITLE line; -v shows why\n"
              "[message] done\n");
    std::fclose(err);
  }
}

// Each file's steps start the bar at 0 again; the bar over the whole run only grows.
TEST(TerminalHost, TheBarCoversTheWholeRunAndNeverGoesBack) {
  std::FILE* err = std::tmpfile();
  // Unlike the first test, the second argument is true here, and the bar drawings parsed below
  // come from this host.
  TerminalHost host(Verbosity::Normal, true, "", err);
  for (int file = 1; file <= 4; ++file) {
    host.fileCounter(file, 4);
    for (int step = 0; step < 3; ++step) {
      // Each file runs three passes from 0 to 100. The overall percentage parsed below must still
      // never fall.
      for (int p = 0; p <= 100; p += 10) host.progress(p, 100);
    }
    if (file == 2) host.log("Error: something");
    host.fileDone(done("f.mgf", 1, 1));
  }
  host.finish();
  const std::string text = written(err);
  std::fclose(err);
  // Matches one bar drawing such as "] 37%  file 2 / 4", capturing the percent and the file
  // number.
  const std::regex percent(R"(\] (\d+)%  file (\d) / 4)");
  int last = -1;
  int lastFile = 0;
  int bars = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), percent), end; it != end; ++it) {
    const int value = std::stoi((*it)[1]);
    const int file = std::stoi((*it)[2]);
    EXPECT_GE(value, last);
    EXPECT_GE(file, lastFile);
    last = value;
    lastFile = file;
    ++bars;
  }
  EXPECT_EQ(last, 100);
  EXPECT_GT(bars, 4);
  EXPECT_LT(bars, 200) << "the bar is drawn only when it changes";
  // A log line printed while the bar is shown is preceded by a carriage return and the erase-line
  // escape.
  EXPECT_NE(text.find("\r\033[KError: something\n"), std::string::npos);
  // The output ends with that clearing sequence, so no bar is left on the line.
  EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");  // taken off at the end
}

}  // namespace
}  // namespace orbenal::cli
