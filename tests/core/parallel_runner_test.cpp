#include "core/parallel_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/error.h"
#include "support/test_support.h"

namespace orbenal::core {
namespace {

using test::RecordingHost;
using Lines = std::vector<std::string>;

// Items that finish in the reverse of their order still log in list order.
Lines run(int jobs, size_t stopAt, size_t failAt) {
  RecordingHost host;
  try {
    runInListOrder(
        6, jobs, host,
        [&](size_t i, Host& h) {
          h.log("start " + std::to_string(i));
          return i == stopAt;
        },
        [&](size_t i, Host& h) {
          std::this_thread::sleep_for(std::chrono::milliseconds(6 - static_cast<int>(i)));
          h.log("item " + std::to_string(i));
          h.messageBox("box " + std::to_string(i));
          if (i == failAt) throw Error("failed " + std::to_string(i));
        });
  } catch (const Error& e) {
    host.lines.push_back("error: " + e.message());
  }
  return host.lines;
}

TEST(RunInListOrder, LogsAsOneJobWouldWhateverTheJobs) {
  const size_t none = 99;
  for (const auto& [stopAt, failAt] :
       {std::pair{none, none}, {size_t{3}, none}, {none, size_t{2}}}) {
    const Lines one = run(1, stopAt, failAt);
    for (int jobs : {2, 4, 8}) EXPECT_EQ(run(jobs, stopAt, failAt), one) << jobs << " " << stopAt;
  }
  EXPECT_EQ(run(1, 1, 99), (Lines{"start 0", "item 0", "[message] box 0", "start 1"}));
  EXPECT_EQ(run(3, 99, 0).back(), "error: failed 0");
}

// Every part ends before the call returns, and of several errors the first part's
// comes out, even when a later part fails sooner.
TEST(RunSideBySide, WaitsForAllPartsAndRethrowsTheFirstError) {
  std::vector<std::atomic<bool>> ended(4);
  try {
    runSideBySide(4, [&](size_t k) {
      if (k == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ended[k] = true;
      if (k == 1 || k == 3) throw Error("part " + std::to_string(k));
    });
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "part 1");
  }
  for (const auto& part : ended) EXPECT_TRUE(part);
}

}  // namespace
}  // namespace orbenal::core
