// Outputs under failures: a full disk (a file-size limit in a child process), an output
// name taken by a folder, a vanished input. In each case the job reports the file,
// leaves nothing half-written under an output name, and keeps earlier outputs and the
// inputs as they were.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "convert/conversion_run.h"
#include "core/error.h"
#include "filter/run.h"
#include "mgf/merge.h"
#include "mgf/repair.h"
#include "support/test_support.h"

namespace orbenal {
namespace {

using test::RecordingHost;
using test::TempDir;

// Runs job in a child process whose files may not grow beyond limit bytes; returns the
// message of the Error it threw, or "" when it threw none.
std::string underFileSizeLimit(rlim_t limit, const std::function<void()>& job) {
  int pipe[2];
  EXPECT_EQ(::pipe(pipe), 0);
  // The pipe carries the text of the child's Error back to the parent, since the child's memory
  // and exceptions do not cross the fork.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    // Exceeding RLIMIT_FSIZE otherwise raises SIGXFSZ and kills the child; with it ignored the
    // write fails with EFBIG, which the job must turn into an Error ending in "File too large".
    std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
    // Soft and hard limits are both set, and only in the child, so the parent's own files and
    // later checks are not bound by it.
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
    std::string message;
    // Only Error is caught; any other exception ends the child abnormally, which the status check
    // below reports as a crash.
    try {
      job();
    } catch (const Error& e) {
      message = e.what();
    }
    // Nothing is written when the job threw no Error, so the parent reads an empty string.
    if (!message.empty()) (void)!::write(pipe[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string message;
  char buffer[512];
  // The parent closed its write end first, so read returns 0 once the child has exited; a long
  // message may arrive in several pieces of up to 512 bytes.
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A signal or a nonzero exit fails the test, though whatever message arrived is still returned.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child crashed";
  return message;
}

// Folders count as entries too; sorting makes the comparisons independent of directory order.
std::vector<std::string> filesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each scan is 214 bytes: 11 + 8 + 20 + 10 for the header lines, 12 peaks of 13 bytes, and 9 for
// END IONS.
std::string scans(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "BEGIN IONS\nTITLE=t\nPEPMASS=500.5 20000\nCHARGE=2+\n";
    for (int p = 0; p < 12; ++p)
      text += std::to_string(200 + p) + ".25 " + std::to_string(11000 + p) + "\n";
    text += "END IONS\n";
  }
  return text;
}

TEST(FaultInjection, AFullDiskFailsTheFileItHitsAndNothingElse) {
  TempDir dir;
  const std::string small = dir.write("a.mgf", scans(1));
  const std::string large = dir.write("b.mgf", scans(2000));
  const std::string later = dir.write("c.mgf", scans(1));
  // The single scan of a.mgf (214 bytes) fits under 100,000 bytes, while b.mgf's 2,000 scans
  // (428,000 bytes) cannot.
  const std::string message = underFileSizeLimit(100000, [&] {
    FilterState state;
    lists::PeakListState list;
    RecordingHost host;
    filter::BStartClick(state, FilterSettings{}, list, {small, large, later}, host);
  });
  EXPECT_EQ(message, dir.file("Dynamic_b.mgf.MGF") + ": Cannot write file: File too large");
  // Afterwards, b.mgf and c.mgf have no output, and the finished output of a.mgf stays.
  EXPECT_EQ(filesIn(dir),
            (std::vector<std::string>{"Dynamic_a.mgf.MGF", "a.mgf", "b.mgf", "c.mgf"}));
  EXPECT_EQ(test::readFile(large), scans(2000));
}

TEST(FaultInjection, AFullDiskFailsRepairMergeAndConversionCleanly) {
  TempDir dir;
  const std::string large = dir.write("b.mgf", scans(2000));
  // 428,000 bytes of repaired scans exceed 300,000; the message names the answered save name with
  // ".MGF" added.
  EXPECT_EQ(underFileSizeLimit(300000,
                               [&] {
                                 RecordingHost host;
                                 host.saveAnswers = {dir.file("fixed")};
                                 FilterState state;
                                 mgf::BFileRepairClick(state, {large}, host);
                               }),
            dir.file("fixed.MGF") + ": Cannot write file: File too large");
  EXPECT_EQ(underFileSizeLimit(
                300000,
                [&] {
                  RecordingHost host;
                  // Merge reports a failure through its result and the host log rather than by
                  // throwing; the lambda throws only to turn an unexpected outcome into a message,
                  // so "" means it failed as expected.
                  if (mgf::Button8Click({large, large}, host).failure.empty())
                    throw Error("merged");
                  // rfind with position 0 tests whether the last log line starts with the text.
                  if (host.lines.back().rfind(
                          "[message] Merge failed: Cannot write file: File too large", 0) != 0) {
                    throw Error("unexpected: " + host.lines.back());
                  }
                }),
            "");
  std::string mzxml = "<mzXML>";
  for (int i = 1; i <= 3000; ++i) {
    mzxml += "<scan num=\"" + std::to_string(i) + "\" msLevel=\"2\" totIonCurrent=\"1e5\"/>\n";
  }
  const std::string converted = dir.write("c.mzXML", mzxml + "</mzXML>");
  EXPECT_EQ(underFileSizeLimit(100000,
                               [&] {
                                 RecordingHost host;
                                 convert::ConverterState state;
                                 convert::BatchConvert(state, convert::ConverterSettings{},
                                                       {converted}, host);
                               }),
            converted + ".MGX: Cannot write file: File too large");
  // None of the three failed jobs left an output file behind.
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"b.mgf", "c.mzXML"}));
}

TEST(FaultInjection, AnOutputNameTakenByAFolderEndsTheRunAndKeepsEarlierOutputs) {
  TempDir dir;
  const std::string first = dir.write("a.mgf", scans(1));
  const std::string second = dir.write("b.mgf", scans(1));
  // The folder takes the output name of the second input, so a's output is written before the
  // failure.
  std::filesystem::create_directory(dir.file("Dynamic_b.mgf.MGF"));
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  try {
    filter::BStartClick(state, FilterSettings{}, list, {first, second}, host);
    // Reached only if the run returned instead of throwing.
    ADD_FAILURE();
  } catch (const Error& e) {
    // Only the prefix is compared, since the system's reason after it is not fixed here.
    EXPECT_EQ(
        std::string(e.what()).rfind(dir.file("Dynamic_b.mgf.MGF") + ": Cannot write file: ", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(filesIn(dir),
            (std::vector<std::string>{"Dynamic_a.mgf.MGF", "Dynamic_b.mgf.MGF", "a.mgf", "b.mgf"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Dynamic_b.mgf.MGF")));
}

TEST(FaultInjection, AnUnwritableFolderIsReported) {
  // Root ignores permission bits, so the write would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir dir;
  const std::string input = dir.write("a.mgf", scans(1));
  // Read and execute only: the folder can be listed, but no file can be created in it.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  EXPECT_THROW(filter::BStartClick(state, FilterSettings{}, list, {input}, host), Error);
  // Rights are restored before the folder is listed and removed.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"a.mgf"});
}

TEST(FaultInjection, AnInputThatVanishedOrShrankIsReadAsItIsNow) {
  TempDir dir;
  const std::string gone = dir.write("a.mgf", scans(1));
  const std::string cut = dir.write("b.mgf", scans(3));
  std::filesystem::remove(gone);
  // 100 of the first scan's 214 bytes remain.
  std::filesystem::resize_file(cut, 100);  // cut inside the first scan
  FilterState state;
  lists::PeakListState list;
  RecordingHost host;
  EXPECT_NO_THROW(filter::BStartClick(state, FilterSettings{}, list, {cut}, host));
  try {
    // The missing file comes first, so the error is about opening it, not about the cut file.
    filter::BStartClick(state, FilterSettings{}, list, {gone, cut}, host);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), gone + ": Cannot open file: No such file or directory");
  }
}

}  // namespace
}  // namespace orbenal
