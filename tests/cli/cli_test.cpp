#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "cli/commands.h"
#include "support/test_support.h"

namespace orbenal::cli {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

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
  words.insert(words.begin() + 1, {"--quiet", "--log", "run.log"});
  const int status = runCommand(words);
  std::filesystem::current_path(previous);
  Lines log;
  std::string text = test::readFile(dir.file("run.log"));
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
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (const Lines& words : refused) {
    std::string joined;
    for (const std::string& word : words) joined += word + " ";
    EXPECT_EQ(runCommand(words), 2) << joined;
  }
  std::filesystem::current_path(previous);
  EXPECT_FALSE(std::filesystem::exists(dir.file("Dynamic_a.mgf.MGF")));
}

TEST(CommandLine, FiltersWithTheWindowsDefaults) {
  TempDir dir;
  dir.write("a.mgf", kScan);
  dir.write("notes.txt", "");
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
  EXPECT_EQ(run(dir, {"filter", "a.mgx"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("Dynamic_a.mgx.MGX")));
  EXPECT_EQ(run(dir, {"filter", "--settings", "options.txt", "--format", "mgf", "a.mgx"}).status,
            0);
  const std::string output = test::readFile(dir.file("3_a.mgx.MGF"));
  EXPECT_NE(output.find("290 20000\r\n300 21000\r\n310 22000\r\nEND IONS"), std::string::npos);
  EXPECT_EQ(output.find("280 19000"), std::string::npos);
}

TEST(CommandLine, TicksReachTheRun) {
  TempDir dir;
  dir.write("a.mgf", kScan);
  dir.write("list.txt", "<EXCLUDE>\n210\tx\n220\ty\n");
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
  EXPECT_EQ(all.log[0],
            "Now: Reading file " + std::filesystem::canonical(dir.path()).string() + "/list.txt");
  output = test::readFile(dir.file("Dynamic_a.mgf.MGF"));
  EXPECT_EQ(output.find("210 12000"), std::string::npos);
}

TEST(CommandLine, JobErrorsExitWith1AndNameTheFile) {
  TempDir dir;
  dir.write("bad.mgf", "BEGIN IONS\n100.5\n");
  dir.write("InExclusionList.txt", "1\tx\nabc\ty\n");
  const Outcome result = run(dir, {"filter", "bad.mgf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.log.front(), "Now: Reading file " +
                                    std::filesystem::canonical(dir.path()).string() +
                                    "/InExclusionList.txt");
  EXPECT_EQ(result.log[1],
            "[message] InExclusionList.txt:2: 'abc' is not a valid floating point value");
  EXPECT_EQ(result.log.back(),
            "Error: " + dir.file("bad.mgf") + ":2: List index out of bounds (1)");
}

// Out of memory ends the job with its message and status 1, not with a crash. The
// child process gets 16 MB of address space beyond what it has; the file's table needs
// more.
TEST(CommandLine, RunningOutOfMemoryIsAnErrorNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
#else
  if (const char* emulated = std::getenv("ORBENAL_EMULATED");
      emulated != nullptr && std::string_view(emulated) == "1") {
    GTEST_SKIP() << "qemu's user mode ignores address-space limits";
  }
  TempDir dir;
  std::string text;
  while (text.size() < (32 << 20)) text += kScan;
  dir.write("big.mgf", text);
  const pid_t child = ::fork();
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16 << 20);
    const rlimit space{limit, limit};
    ::setrlimit(RLIMIT_AS, &space);
    ::_exit(run(dir, {"filter", "big.mgf"}).status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string log = test::readFile(dir.file("run.log"));
  EXPECT_NE(log.find("Error: std::bad_alloc"), std::string::npos) << log;
#endif
}

TEST(CommandLine, ANoiseProfileTurnedIntoAListRemovesThosePeaks) {
  TempDir dir;
  // 240 and 250 stand in every scan; the others in one scan each.
  std::string text;
  for (int i = 0; i < 4; ++i) {
    text += "BEGIN IONS\nTITLE=t\nPEPMASS=500.5 20000\nCHARGE=2+\n";
    for (int mz = 100; mz < 220; mz += 10) text += std::to_string(mz + i) + ".5 15000\n";
    text += "240 15000\n250 15000\nEND IONS\n";
  }
  dir.write("a.mgf", text);
  const Outcome profile =
      run(dir, {"profile", "--set", "EPersistentCutoff=2", "--to-list", "noise.txt", "a.mgf"});
  EXPECT_EQ(profile.status, 0);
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
  EXPECT_EQ(run(dir, {"repair", "a.mgf", "b.mgf", "--output", "fixed", "--output", ""}).status, 0);
  EXPECT_EQ(test::readFile(dir.file("fixed.MGF")), "BEGIN IONS\r\n100 200\r\nEND IONS\r\n");
  EXPECT_EQ(run(dir, {"repair", "a.mgf", "--output", "x", "--output", "y"}).status, 2);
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
  std::filesystem::create_directory(dir.file("Merged.txt"));
  EXPECT_EQ(run(dir, {"merge", "a.mgf"}).status, 1);
}

}  // namespace
}  // namespace orbenal::cli
