/*
 * Drives runCommand in-process from a temporary folder and checks exit statuses, the log file and
 * the output files. The run helper switches the process-wide working directory into the folder and
 * inserts --quiet --log run.log after the command word, so every test reads its log from the same
 * place. Status 2 means bad usage, 1 a failed job, and 128 plus the signal number an interrupted
 * run. The signal test forks a child for each run, so the signal it sends reaches only that child.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "cli/commands.h"
#include "support/test_support.h"

namespace orbenal::cli {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

// One MGF scan with twelve peaks from 200 to 310 m/z, with intensities rising from 11000 to 22000.
// Later tests check which of these peak lines survive.
const char* const kScan =
    "BEGIN IONS\nTITLE=t\nPEPMASS=500.5 20000\nCHARGE=2+\nSCANS=7\n"
    "200 11000\n210 12000\n220 13000\n230 14000\n240 15000\n250 16000\n260 17000\n"
    "270 18000\n280 19000\n290 20000\n300 21000\n310 22000\nEND IONS\n";

// Runs the command line in a folder and returns its exit status and log lines.
struct Outcome {
  int status;
  Lines log;
};

Outcome run(const TempDir& dir, Lines words) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // The extra words go at index 1, right after the command word, so they are read as options of
  // that command. words must therefore hold at least the command word.
  words.insert(words.begin() + 1, {"--quiet", "--log", "run.log"});
  const int status = runCommand(words);
  // Restored before the log is read, so dir.file gives the path to read from.
  std::filesystem::current_path(previous);
  Lines log;
  std::string text = test::readFile(dir.file("run.log"));
  // Splits the log at each newline; any text after the last newline is dropped.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    log.push_back(text.substr(start, end - start));
  }
  return {status, log};
}

TEST(CommandLine, RefusesBadUsageWithStatus2) {
  TempDir dir;
  dir.write("a.mgf", kScan);
  dir.write("InExclusionList.txt", "1\tx\n");
  // Each line is expected to exit with 2. The reasons are: no words at all, an unknown command, no
  // files, a misspelt option name, a bad boolean value, RbDynamic=0, a pair without =, an unknown
  // format, a bad tick list, a missing settings file, and an option left without its value.
  const std::vector<Lines> refused = {
      {},
      {"sort", "a.mgf"},
      {"filter"},
      {"filter", "--set", "EMaxPeak=5", "a.mgf"},
      {"filter", "--set", "CbZ1=maybe", "a.mgf"},
      {"filter", "--set", "RbDynamic=0", "a.mgf"},
      {"filter", "--set", "EMaxPeaks", "a.mgf"},
      {"filter", "--format", "txt", "a.mgf"},
      {"filter", "--tick", "0,3", "a.mgf"},
      {"filter", "--settings", "missing.txt", "a.mgf"},
      {"filter", "a.mgf", "--list"},
  };
  // Changed once for the whole loop, because runCommand is called directly here, without the run
  // helper and its log.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (const Lines& words : refused) {
    std::string joined;
    for (const std::string& word : words) joined += word + " ";
    EXPECT_EQ(runCommand(words), 2) << joined;
  }
  std::filesystem::current_path(previous);
  // None of the refused lines may have filtered a.mgf, even those where only a late word is bad.
  EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_a.mgf.MGF")));
}

TEST(CommandLine, FiltersWithTheWindowsDefaults) {
  TempDir dir;
  dir.write("a.mgf", kScan);
  dir.write("notes.txt", "");
  // The unsupported notes.txt and the missing InExclusionList.txt are only logged; the status
  // stays 0 and a.mgf is still filtered.
  const Outcome result = run(dir, {"filter", "a.mgf", "notes.txt"});
  EXPECT_EQ(result.status, 0);
  ASSERT_GE(result.log.size(), 3u);
  EXPECT_EQ(result.log[0], "Error: file not found: InExclusionList.txt");
  EXPECT_EQ(result.log[1], "Error: file: " + dir.file("notes.txt") +
                               " is of filetype: .txt; which is not supported");
  EXPECT_EQ(result.log.back(), "ALL DONE!");
  EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_a.mgf.MGF")));
}

TEST(CommandLine, OptionsApplyInTheOrderGiven) {
  TempDir dir;
  dir.write("a.mgx", kScan);  // .mgx selects MGX output, as the file dialog does
  dir.write("options.txt", "# peaks\nEMaxPeaks=3\nRbCropPeaks=1\n");
  // With no settings, the .mgx input alone gives MGX output, named Dynamic_a.mgx.MGX.
  EXPECT_EQ(run(dir, {"filter", "a.mgx"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_a.mgx.MGX")));
  // The settings file sets EMaxPeaks=3 and RbCropPeaks=1, and the later --format mgf picks MGF
  // output. The output name then starts with 3_, only the last three peaks (290 to 310) remain,
  // and lines end in CRLF.
  EXPECT_EQ(run(dir, {"filter", "--settings", "options.txt", "--format", "mgf", "a.mgx"}).status,
            0);
  const std::string output = test::readFile(dir.file("3_a.mgx.MGF"));
  EXPECT_NE(output.find("290 20000\r\n300 21000\r\n310 22000\r\nEND IONS"), std::string::npos);
  EXPECT_EQ(output.find("280 19000"), std::string::npos);
}

TEST(CommandLine, TicksReachTheRun) {
  TempDir dir;
  dir.write("a.mgf", kScan);
  // The list excludes 210 and then 220. With --tick 1 the test expects 220 gone and 210 kept; with
  // --tick all both go.
  dir.write("list.txt", "<EXCLUDE>\n210\tx\n220\ty\n");
  // Shared by both runs, so only the tick differs between them.
  const Lines common = {"filter",
                        "--list",
                        "list.txt",
                        "--set",
                        "RbSExclusionAny=1",
                        "--set",
                        "EScanExclusionCutoff=5",
                        "--set",
                        "RbAllPeaks=1"};
  Lines words = common;
  words.insert(words.end(), {"--tick", "1", "a.mgf"});
  EXPECT_EQ(run(dir, words).status, 0);
  std::string output = test::readFile(dir.file("Dynamic_a.mgf.MGF"));
  EXPECT_NE(output.find("210 12000"), std::string::npos);
  EXPECT_EQ(output.find("220 13000"), std::string::npos);
  words = common;
  words.insert(words.end(), {"--tick", "all", "a.mgf"});
  const Outcome all = run(dir, words);
  // The log names the list by the resolved absolute path of dir, so the expected line is built
  // with canonical rather than dir.path().
  EXPECT_EQ(all.log[0],
            "Now: Reading file " + std::filesystem::canonical(dir.path()).string() + "/list.txt");
  output = test::readFile(dir.file("Dynamic_a.mgf.MGF"));
  EXPECT_EQ(output.find("210 12000"), std::string::npos);
}

TEST(CommandLine, JobErrorsExitWith1AndNameTheFile) {
  TempDir dir;
  dir.write("bad.mgf", "BEGIN IONS\n100.5\n");
  // The list's second line is not a number. It is only logged as a message, and the run still goes
  // on to the MGF file.
  dir.write("InExclusionList.txt", "1\tx\nabc\ty\n");
  const Outcome result = run(dir, {"filter", "bad.mgf"});
  // A job error gives status 1, unlike the usage errors that give 2.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.log.front(), "Now: Reading file " +
                                    std::filesystem::canonical(dir.path()).string() +
                                    "/InExclusionList.txt");
  EXPECT_EQ(result.log[1],
            "[message] InExclusionList.txt:2: 'abc' is not a valid floating point value");
  EXPECT_EQ(result.log.back(),
            "Error: " + dir.file("bad.mgf") + ":2: List index out of bounds (1)");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs the command line in a child process whose address space may grow by `room`
// bytes beyond what it has; returns its exit status, or -1 when it crashed.
int runWithRoom(const TempDir& dir, const Lines& words, rlim_t room) {
  return test::statusWithLittleMemory(room, [&] { return run(dir, words).status; });
}

// Outputs are first written under a name containing .tmp-, which the signal test's wait relies on;
// after a run none may remain.
bool anyTemporaryFile(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

// What a lack of memory or threads does: the job ends with its message and status 1,
// not with a crash, and leaves no temporary file; a number of jobs far beyond the work
// costs nothing.
TEST(CommandLine, RunningOutOfMemoryOrThreadsIsAnErrorNotACrash) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  if (const char* emulated = std::getenv("ORBENAL_EMULATED");
      emulated != nullptr && std::string_view(emulated) == "1") {
    GTEST_SKIP() << "qemu's user mode ignores address-space limits";
  }
  TempDir dir;
  std::string text;
  while (text.size() < (32 << 20)) text += kScan;
  // big.mgf holds repeated copies of kScan until it passes 32 MiB, twice the 16 MiB of room the
  // memory case allows.
  dir.write("big.mgf", text);
  Lines six = {"filter", "--jobs", "6"};
  // Six small files for six jobs; the path returned by dir.write is used as the file word.
  for (int i = 0; i < 6; ++i) six.push_back(dir.write(std::to_string(i) + ".mgf", kScan));
  pthread_attr_t defaults;
  ::pthread_getattr_default_np(&defaults);
  // The default thread stack size, read from the process defaults, sets the room for the thread
  // case.
  size_t stack = 0;
  ::pthread_attr_getstacksize(&defaults, &stack);
  ::pthread_attr_destroy(&defaults);
  struct Case {
    const char* name;
    Lines words;
    rlim_t room;
    int status;
    std::string logged;  // a line of the log
  };
  const std::vector<Case> cases = {
      // The file's table needs more than 16 MB.
      {"memory", {"filter", "big.mgf"}, 16 << 20, 1, "Error: std::bad_alloc"},
      // Room for one thread's stack, not for two.
      {"threads", six, stack * 3 / 2, 1,
       "Error: Cannot start a thread: Resource temporarily unavailable"},
      {"jobs far beyond the work",
       {"filter", "--jobs", "10000000", "0.mgf"},
       256 << 20,
       0,
       "ALL DONE!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Skipped when hardware_concurrency reports fewer than two, which includes 0 when the count is
    // unknown.
    if (c.words == six && std::thread::hardware_concurrency() < 2) continue;  // one thread
    EXPECT_EQ(runWithRoom(dir, c.words, c.room), c.status);
    // Each case rewrites run.log through the run helper, so the log read here belongs to this
    // case.
    const std::string log = test::readFile(dir.file("run.log"));
    EXPECT_NE(log.find(c.logged + "\n"), std::string::npos) << log;
    // Not even the failed cases may leave a temporary output behind.
    EXPECT_FALSE(anyTemporaryFile(dir));
  }
}

// SIGINT or SIGTERM while a large file is written: the temporary output goes, earlier
// outputs stay, and the run ends with "Interrupted" and 128 + the signal.
TEST(CommandLine, ASignalStopsTheRunAndRemovesItsTemporaryOutput) {
  TempDir dir;
  // Sixty peaks per scan with fractional m/z, repeated up to 64 MiB, so the big file is still
  // being written when the signal arrives.
  std::string scan = "BEGIN IONS\nTITLE=t\nPEPMASS=500.5 20000\nCHARGE=2+\n";
  for (int mz = 200; mz < 260; ++mz)
    scan += std::to_string(mz) + ".5 " + std::to_string(mz * 70) + "\n";
  scan += "END IONS\n";
  std::string text;
  while (text.size() < (64 << 20)) text += scan;
  dir.write("big.mgf", text);
  dir.write("small.mgf", kScan);
  // SIGINT is sent with one job and SIGTERM with two, so both signals and both job counts are
  // covered.
  for (const auto& [signal, jobs] : {std::pair{SIGINT, "1"}, {SIGTERM, "2"}}) {
    SCOPED_TRACE(signal);
    const pid_t child = ::fork();
    // The child leaves with the run's status through _exit, which skips the exit handlers it
    // inherited from the test process.
    if (child == 0) ::_exit(run(dir, {"filter", "--jobs", jobs, "small.mgf", "big.mgf"}).status);
    // Waits at most 60 seconds; after that the signal is sent anyway.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The small file's output is committed first; the temporary one is then the big's.
    const auto bigIsBeingWritten = [&] {
      return std::filesystem::exists(dir.file("Dynamic_small.mgf.MGF")) && anyTemporaryFile(dir);
    };
    while (!bigIsBeingWritten() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed outright by the signal would not count as exited; the run must catch the
    // signal and exit on its own.
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    // For example, SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_FALSE(anyTemporaryFile(dir));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_small.mgf.MGF")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_big.mgf.MGF")));
    const std::string log = test::readFile(dir.file("run.log"));
    EXPECT_TRUE(log.ends_with("\nInterrupted\n")) << log;
    // Removed so that the next round's wait does not see this round's output and send its signal
    // too early.
    std::filesystem::remove(dir.file("Dynamic_small.mgf.MGF"));
  }
}

TEST(CommandLine, ANoiseProfileTurnedIntoAListRemovesThosePeaks) {
  TempDir dir;
  // 240 and 250 stand in every scan; the others in one scan each.
  std::string text;
  // Scan i shifts its twelve peaks by i, so 100.5 in scan 0 becomes 101.5 in scan 1, and none of
  // these peaks repeats across scans.
  for (int i = 0; i < 4; ++i) {
    text += "BEGIN IONS\nTITLE=t\nPEPMASS=500.5 20000\nCHARGE=2+\n";
    for (int mz = 100; mz < 220; mz += 10) text += std::to_string(mz + i) + ".5 15000\n";
    text += "240 15000\n250 15000\nEND IONS\n";
  }
  dir.write("a.mgf", text);
  // With EPersistentCutoff=2 the profile is expected to list only 240 and 250, which appear in all
  // four scans.
  const Outcome profile =
      run(dir, {"profile", "--set", "EPersistentCutoff=2", "--to-list", "noise.txt", "a.mgf"});
  EXPECT_EQ(profile.status, 0);
  // --to-list writes one NOISE group of EXCLUDE entries, with CRLF line ends.
  EXPECT_EQ(test::readFile(dir.file("noise.txt")),
            "<GROUP>NOISE\r\n<EXCLUDE>\r\n240\tNOISE\r\n250\tNOISE\r\n</GROUP>\r\n");
  const Outcome filter =
      run(dir, {"filter", "--list", "noise.txt", "--tick", "all", "--set", "RbSExclusionAny=1",
                "--set", "EScanExclusionCutoff=3", "a.mgf"});
  EXPECT_EQ(filter.status, 0);
  const std::string output = test::readFile(dir.file("Dynamic_a.mgf.MGF"));
  EXPECT_EQ(output.find("240 15000"), std::string::npos);
  EXPECT_EQ(output.find("250 15000"), std::string::npos);
  EXPECT_NE(output.find("100.5 15000"), std::string::npos);
}

TEST(CommandLine, RepairAndMergeTakeTheirFilesInOrder) {
  TempDir dir;
  dir.write("a.mgf", "BEGIN IONS\n0.0 0.0\n100 200\nEND IONS\n");
  dir.write("b.mgf", "x\n");
  // The --output values are taken in order, one for each file: fixed for a.mgf and the empty one
  // for b.mgf.
  EXPECT_EQ(run(dir, {"repair", "a.mgf", "b.mgf", "--output", "fixed", "--output", ""}).status, 0);
  // Repair drops the 0.0 0.0 peak and writes CRLF line ends.
  EXPECT_EQ(test::readFile(dir.file("fixed.MGF")), "BEGIN IONS\r\n100 200\r\nEND IONS\r\n");
  // Two --output values for a single file is bad usage.
  EXPECT_EQ(run(dir, {"repair", "a.mgf", "--output", "x", "--output", "y"}).status, 2);
  // Merge joins the files in the order given, adding only CRLF line ends; b.mgf's single line x
  // follows a.mgf.
  EXPECT_EQ(run(dir, {"merge", "a.mgf", "b.mgf"}).status, 0);
  EXPECT_EQ(test::readFile(dir.file("Merged.txt")),
            "BEGIN IONS\r\n0.0 0.0\r\n100 200\r\nEND IONS\r\nx\r\n");
  // A file that could not be read fails the command; with nothing read, nothing is written.
  EXPECT_EQ(run(dir, {"merge", "a.mgf", "nosuch.mgf"}).status, 1);
  EXPECT_EQ(test::readFile(dir.file("Merged.txt")),
            "BEGIN IONS\r\n0.0 0.0\r\n100 200\r\nEND IONS\r\n");
  EXPECT_EQ(run(dir, {"merge", "nosuch.mgf"}).status, 1);
  EXPECT_EQ(test::readFile(dir.file("Merged.txt")),
            "BEGIN IONS\r\n0.0 0.0\r\n100 200\r\nEND IONS\r\n");
  std::filesystem::remove(dir.file("Merged.txt"));
  // A folder in place of Merged.txt makes the write fail, which gives status 1.
  std::filesystem::create_directory(dir.file("Merged.txt"));
  EXPECT_EQ(run(dir, {"merge", "a.mgf"}).status, 1);
}

}  // namespace
}  // namespace orbenal::cli
