// The built program as a pipeline sees it: exit statuses, what standard output and
// standard error show, where outputs go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>

#include "support/test_support.h"

namespace orbenal {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

const char* const kScan =
    "BEGIN IONS\nTITLE=t\nPEPMASS=500.5 20000\nCHARGE=2+\nSCANS=7\n"
    "200 11000\n210 12000\n220 13000\n230 14000\n240 15000\n250 16000\n260 17000\n"
    "270 18000\n280 19000\n290 20000\n300 21000\n310 22000\nEND IONS\n";
const char* const kBroken = "BEGIN IONS\n100.5\n";

struct Process {
  // -1 when the child did not exit normally.
  int status;
  std::string out;
  std::string err;
};

// Builds a null-terminated argv for execv: the program, then the words. The pointers stay valid
// only while program and words live.
std::vector<char*> argvOf(const std::string& program, const Lines& words) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs a program in dir with the environment changed by `unset` and `set` ("NAME=VALUE").
Process runIn(const TempDir& dir, const std::string& program, const Lines& words,
              const Lines& unset = {}, const Lines& set = {}) {
  // Standard output and standard error go to hidden files in dir, which are read back after the
  // child ends.
  const std::string out = dir.file(".stdout");
  const std::string err = dir.file(".stderr");
  const pid_t child = ::fork();
  if (child == 0) {
    // Status 127 marks a child that could not enter dir or start the program.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    for (const std::string& name : unset) ::unsetenv(name.c_str());
    // putenv keeps a pointer into pair, which stays alive until execv replaces the process.
    for (const std::string& pair : set) ::putenv(const_cast<char*>(pair.c_str()));
    ::execv(program.c_str(), argvOf(program, words).data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The files are read only after waitpid, so everything the child wrote is in them.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::readFile(out), test::readFile(err)};
}

Process orbenal(const TempDir& dir, const Lines& words) {
  return runIn(dir, ORBENAL_BINARY, words);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Program, ExitStatusesAndWhatStandardErrorSays) {
  struct Case {
    Lines words;
    int status;
    std::string err;  // a part of standard error
  };
  // Each case gives its words, its status and a part of standard error to find. Usage errors about
  // an option add a Try line pointing at help. BAD is replaced with bad.mgf's full path before
  // matching.
  const Case cases[] = {
      {{"filter", "a.mgf"}, 0, "a.mgf: 1 scans read, 1 written -> Dynamic_a.mgf.MGF\n"},
      {{"filter", "notitle.mgf"},
       0,
       "Warning: notitle.mgf: every scan was rejected: no TITLE line; -v shows why\n"},
      {{"filter", "bad.mgf"}, 1, "Error: " + std::string("BAD") + ":2: List index out of bounds"},
      {{"filter", "a.mgf", "--log"}, 2, "orbenal: --log needs a value: FILE\n"},
      {{"sort", "a.mgf"}, 2, "orbenal: unknown command 'sort'\nTry 'orbenal --help'.\n"},
      {{"filter", "notes.txt"}, 2, "Error: no usable input file\n"},
      {{"profile", "notes.txt"}, 2, "Error: no usable input file\n"},
      {{"merge", "notes.txt"}, 2, "Error: no usable input file\n"},
      {{"repair", "notes.txt", "--output", "x"}, 2, "Error: no usable input file\n"},
      {{"convert", "notes.txt"}, 2, "Error: no usable input file\n"},
      {{"filter", "--set", "EMaxPeaks=abc", "a.mgf"},
       2,
       "orbenal: option EMaxPeaks takes a whole number, not 'abc'\nTry 'orbenal filter --help'.\n"},
      {{"filter", "--set=EMinBPint=10,000", "a.mgf"},
       2,
       "option EMinBPint takes a whole number, not '10,000'"},
      {{"filter", "--settings", "bad.txt", "a.mgf"},
       2,
       "orbenal: bad.txt:3: option EMZtolerance takes a decimal number, not '0,05'\n"},
      {{"convert", "--set", "CbAutoCorrect=2", "a.mzXML"},
       2,
       "option CbAutoCorrect takes 0, 1, true or false, not '2'"},
      {{"merge", "a.mgf", "--quiet"}, 1, "Error: merge failed\n"},  // Merged.txt is a folder
  };
  // Each case gets its own folder with every input file, so no run sees another's outputs. The
  // Merged.txt folder makes the merge case fail.
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("a.mgf", kScan);
    dir.write("notitle.mgf", std::regex_replace(kScan, std::regex("TITLE=t\n"), ""));
    dir.write("bad.mgf", kBroken);
    dir.write("notes.txt", "");
    dir.write("bad.txt", "# relaxed\nEMinBPint=0\nEMZtolerance=0,05\n");
    // An empty list file exists here, unlike the quiet test below, where its absence is reported.
    dir.write("InExclusionList.txt", "");
    std::filesystem::create_directory(dir.file("Merged.txt"));
    const Process p = orbenal(dir, c.words);
    const std::string expected = std::regex_replace(c.err, std::regex("BAD"), dir.file("bad.mgf"));
    EXPECT_EQ(p.status, c.status) << c.words[0] << " " << c.words[1] << "\n" << p.err;
    EXPECT_TRUE(contains(p.err, expected)) << p.err << "\nwants: " << expected;
    // Nothing goes to standard output, whatever the status.
    EXPECT_EQ(p.out, "");
  }
}

TEST(Program, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  const Process program = orbenal(dir, {"--help"});
  EXPECT_EQ(program.status, 0);
  for (const char* command : {"filter", "profile", "convert", "repair", "merge", "gui"}) {
    // Each command appears on its own line, indented two spaces and followed by a space.
    EXPECT_TRUE(contains(program.out, std::string("\n  ") + command + " ")) << command;
  }
  const Process filter = orbenal(dir, {"filter", "-h"});
  EXPECT_EQ(filter.status, 0);
  // Help for a command writes nothing to standard error.
  EXPECT_EQ(filter.err, "");
  // Every option: its line says what it takes and its default.
  for (const char* line :
       {"--out-dir DIR ", "--keep-going ", "--jobs N ", "-v, --verbose ", "--quiet ", "EMaxPeaks ",
        "a whole number [125]", "EMZtolerance ", "a decimal number [0.05]", "CbZ1 ",
        "0, 1, true or false [1]", "RbMGX ", "0, 1, true or false [0]"}) {
    EXPECT_TRUE(contains(filter.out, line)) << line;
  }
  EXPECT_TRUE(contains(orbenal(dir, {"convert", "--help"}).out, "CbAutoCorrect"));
  const Process version = orbenal(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  // The version text starts with the program name and a dotted version, and its next line starts
  // with "built with".
  EXPECT_TRUE(std::regex_search(version.out, std::regex(R"(^orbenal \d+\.\d+.*\nbuilt with )")))
      << version.out;
}

TEST(Program, VerboseShowsTheWholeLogAndQuietNothingButErrors) {
  TempDir dir;
  dir.write("a.mgf", kScan);
  const Process verbose = orbenal(dir, {"filter", "-v", "--log", "run.log", "a.mgf"});
  // Every line of the log, in order, with the summary lines between them.
  const std::string log = test::readFile(dir.file("run.log"));
  // Each log line, newline included, must be found in standard error at or after the place of the
  // previous one. This checks the order while letting summary lines sit between them.
  size_t from = 0;
  for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    from = verbose.err.find(log.substr(start, end + 1 - start), from);
    ASSERT_NE(from, std::string::npos) << log.substr(start, end - start);
  }
  EXPECT_TRUE(contains(log, "ALL DONE!\n"));
  const Process quiet = orbenal(dir, {"filter", "--quiet", "a.mgf"});
  EXPECT_EQ(quiet.status, 0);
  // With --quiet, only the error about the missing InExclusionList.txt reaches standard error.
  EXPECT_EQ(quiet.err, "Error: file not found: InExclusionList.txt\n");
  const Process normal = orbenal(dir, {"filter", "a.mgf"});
  // Without -v, standard error shows the messages but not the final ALL DONE! line.
  EXPECT_FALSE(contains(normal.err, "ALL DONE!"));
  EXPECT_TRUE(contains(normal.err, "[message] formatting done!\n"));
}

TEST(Program, KeepGoingRunsTheFilesAfterOneThatFails) {
  // Run with one job and with two, so the stop-at-first-failure rule is checked in parallel runs
  // as well.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    dir.write("a.mgf", kScan);
    dir.write("b.mgf", kBroken);
    dir.write("c.mgf", kScan);
    const Process stop = orbenal(dir, {"filter", "--jobs", jobs, "a.mgf", "b.mgf", "c.mgf"});
    EXPECT_EQ(stop.status, 1);
    // Without --keep-going, c.mgf, which comes after the failing b.mgf, is never written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_c.mgf.MGF")));
    const Process going =
        orbenal(dir, {"filter", "--keep-going", "--jobs", jobs, "a.mgf", "b.mgf", "c.mgf"});
    // Even when the other files succeed, one failure still gives status 1.
    EXPECT_EQ(going.status, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_a.mgf.MGF")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_b.mgf.MGF")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_c.mgf.MGF")));
    EXPECT_TRUE(contains(going.err, "Error: " + dir.file("b.mgf") + ":2: List index"));
    EXPECT_TRUE(contains(going.err, "c.mgf: 1 scans read, 1 written -> Dynamic_c.mgf.MGF\n"));
    EXPECT_TRUE(contains(going.err, "Error: 1 of 3 files failed: b.mgf\n")) << going.err;
  }
}

TEST(Program, OutDirTakesTheOutputsUnderTheirOwnNames) {
  TempDir dir;
  dir.write("a.mgf", kScan);
  // Both folder levels of out/filtered are created for the output.
  const Process filter = orbenal(dir, {"filter", "--out-dir=out/filtered", "a.mgf"});
  EXPECT_EQ(filter.status, 0);
  EXPECT_TRUE(
      contains(filter.err, "a.mgf: 1 scans read, 1 written -> out/filtered/Dynamic_a.mgf.MGF"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/filtered/Dynamic_a.mgf.MGF")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_a.mgf.MGF")));
  // An output that would be an input is still refused there.
  std::filesystem::copy_file(dir.file("a.mgf"), dir.file("out/a.mgf"));
  dir.write("out/Dynamic_a.mgf.MGF", kScan);
  // a.mgf's output in out would be out/Dynamic_a.mgf.MGF, which is also named as an input, so that
  // output is refused.
  const Process same =
      orbenal(dir, {"filter", "--out-dir", "out", "out/Dynamic_a.mgf.MGF", "a.mgf"});
  EXPECT_TRUE(contains(same.err, "Error: output " + dir.file("out/Dynamic_a.mgf.MGF") +
                                     " is one of the input files; not written"))
      << same.err;
  // A plain file named blocker cannot hold a folder blocker/x, so the run fails with 1.
  dir.write("blocker", "");
  EXPECT_EQ(orbenal(dir, {"filter", "--out-dir", "blocker/x", "a.mgf"}).status, 1);

  const auto mzxml = test::realDataDir() / "tiny.pwiz.mzXML";
  // The checks above have already run when the test is skipped here.
  if (!std::filesystem::exists(mzxml)) GTEST_SKIP() << "no real data";
  std::filesystem::copy_file(mzxml, dir.file("tiny.mzXML"));
  const Process convert = orbenal(dir, {"convert", "--out-dir", "mgx", "tiny.mzXML"});
  EXPECT_EQ(convert.status, 0) << convert.err;
  EXPECT_TRUE(std::regex_search(
      convert.err,
      std::regex(R"(tiny.mzXML: \d+ scans read, \d+ written -> mgx/tiny.mzXML.MGX\n)")))
      << convert.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("mgx/tiny.mzXML.MGX")));
}

// On a terminal the bar covers the whole run, with --jobs too, and only grows.
TEST(Program, TheProgressBarOnATerminalFollowsAParallelRun) {
  TempDir dir;
  std::string text;
  // Each file holds 2000 copies of the scan, so the run draws many bar updates.
  for (int i = 0; i < 2000; ++i) text += kScan;
  const Lines files = {"a.mgf", "b.mgf", "c.mgf"};
  for (const std::string& file : files) dir.write(file, text);
  int terminal = -1;
  // forkpty gives the child a terminal for its standard output and error, so the program draws its
  // bar; the parent reads everything it shows through terminal.
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    const std::string program = ORBENAL_BINARY;
    ::execv(program.c_str(),
            argvOf(program, {"filter", "--jobs", "2", "a.mgf", "b.mgf", "c.mgf"}).data());
    ::_exit(127);
  }
  std::string shown;
  char buffer[4096];
  // Reads until the child's side closes; a read interrupted by a signal is retried, and any other
  // error ends the loop.
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);) {
    if (n > 0) shown.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
  // Captures the percentage and the file number from each drawing of the bar.
  const std::regex bar(R"(\] (\d+)%  file (\d) / 3)");
  int last = -1;
  for (std::sregex_iterator it(shown.begin(), shown.end(), bar), end; it != end; ++it) {
    // The percentage never goes back, even with two jobs reporting, and it ends at 100.
    EXPECT_GE(std::stoi((*it)[1]), last);
    last = std::stoi((*it)[1]);
  }
  EXPECT_EQ(last, 100) << shown;
  EXPECT_TRUE(contains(shown, "c.mgf: 2000 scans read, 2000 written -> Dynamic_c.mgf.MGF"));
}

TEST(Program, TheWindowWithoutADisplaySaysSoInOneLine) {
  TempDir dir;
  // Unset in the child so that no display is named by these variables.
  const Lines noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  // Three runs: the gui command, the window program alone, and the window program pointed at
  // display :97. Each is expected to fail with status 1 and a single line about the display.
  for (const Process& p : {runIn(dir, ORBENAL_BINARY, {"gui"}, noDisplay),
                           runIn(dir, ORBENAL_GUI_BINARY, {}, noDisplay),
                           runIn(dir, ORBENAL_GUI_BINARY, {}, noDisplay, {"DISPLAY=:97"})}) {
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(std::regex_match(
        p.err, std::regex("orbenal-gui: cannot open the window: [^\n]*display[^\n]*\n")))
        << p.err;
  }
}

// The scans written, from the summary line of `file`.
int64_t scansWritten(const std::string& err, const std::string& file) {
  std::smatch match;
  // file goes into the pattern as written, so a dot in it matches any character. The result is -1
  // when there is no summary line.
  const std::regex summary(file + R"(: \d+ scans read, (\d+) written)");
  return std::regex_search(err, match, summary) ? std::stoll(match[1]) : -1;
}

// The first group of each match of pattern in text, as numbers.
std::vector<double> capturedNumbers(const std::string& text, const std::string& pattern) {
  const std::regex regex(pattern);
  std::vector<double> numbers;
  for (std::sregex_iterator it(text.begin(), text.end(), regex), end; it != end; ++it) {
    numbers.push_back(std::stod((*it)[1]));
  }
  return numbers;
}

// The peaks of an MGF text within 0.1 m/z of one of the noise values.
size_t noisePeaks(const std::string& mgf, const std::vector<double>& noise) {
  size_t count = 0;
  // Matches a number at the start of a line that is followed by a space and a digit, which is a
  // peak line; header lines such as PEPMASS= do not match.
  for (double mz : capturedNumbers(mgf, R"(\n(\d+\.?\d*) \d)")) {
    // A peak within 0.1 of two noise values counts twice.
    for (double peak : noise) count += std::abs(mz - peak) <= 0.1;
  }
  return count;
}

// The commands of the README, on a real file: the noise peaks go, the scans stay.
TEST(Program, TheReadmesNoiseRecipeRemovesTheNoisePeaksAndKeepsTheScans) {
  const auto real = test::realDataDir() / "F13.mgf";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << "no real data";
  TempDir dir;
  std::filesystem::copy_file(real, dir.file("F13.mgf"));
  ASSERT_EQ(orbenal(dir, {"profile", "--to-list", "noise.txt", "F13.mgf"}).status, 0);
  const std::vector<double> noise =
      capturedNumbers(test::readFile(dir.file("noise.txt")), R"(([\d.]+)\tNOISE)");
  // The profile of this file is expected to list eleven noise values.
  ASSERT_EQ(noise.size(), 11u);

  EXPECT_EQ(scansWritten(orbenal(dir, {"filter", "F13.mgf"}).err, "F13.mgf"), 614);
  // Before the list is used, more than 1000 peaks lie near a noise value.
  EXPECT_GT(noisePeaks(test::readFile(dir.file("Dynamic_F13.mgf.MGF")), noise), 1000u);
  const Process recipe = orbenal(dir, {"filter", "--list", "noise.txt", "--tick", "all", "--set",
                                       "RbSinclusionNone=1", "F13.mgf"});
  EXPECT_EQ(recipe.status, 0);
  // One scan falls below the peak minimum once its noise peaks are gone.
  EXPECT_EQ(scansWritten(recipe.err, "F13.mgf"), 613);
  EXPECT_EQ(noisePeaks(test::readFile(dir.file("Dynamic_F13.mgf.MGF")), noise), 0u);
  // What the README warns against: scan-level rejection by any noise peak.
  const Process any = orbenal(dir, {"filter", "--list", "noise.txt", "--tick", "all", "--set",
                                    "RbSExclusionAny=1", "F13.mgf"});
  // Rejecting a whole scan for any noise peak keeps only 6 scans.
  EXPECT_EQ(scansWritten(any.err, "F13.mgf"), 6);
}

TEST(Program, TheKeepEveryScanSettingsWriteEveryScanOfTheRealFiles) {
  const Lines files = test::realFiles(".mgf");
  if (files.empty()) GTEST_SKIP() << "no real data";
  TempDir dir;
  // The settings file comes from the examples folder of the source tree.
  Lines words = {"filter", "--settings",
                 std::string(ORBENAL_SOURCE_DIR) + "/examples/keep-every-scan.settings"};
  for (const std::string& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    std::filesystem::copy_file(file, dir.file(name));
    words.push_back(name);
  }
  const Process p = orbenal(dir, words);
  EXPECT_EQ(p.status, 0);
  EXPECT_FALSE(contains(p.err, "Warning"));
  const std::regex summary(R"((\S+): (\d+) scans read, (\d+) written)");
  size_t count = 0;
  for (std::sregex_iterator it(p.err.begin(), p.err.end(), summary), end; it != end; ++it) {
    // Each file's scans-read count must equal its scans-written count.
    EXPECT_EQ((*it)[2], (*it)[3]) << (*it)[1];
    ++count;
  }
  // One summary line for each copied file, so no file went without a summary.
  EXPECT_EQ(count, files.size());
}

}  // namespace
}  // namespace orbenal
