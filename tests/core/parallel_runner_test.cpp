#include "core/parallel_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/error.h"
#include "support/test_support.h"

namespace orbenal::core {
namespace {

using test::RecordingHost;
using Lines = std::vector<std::string>;

// Items that finish in the reverse of their order still log, ask and commit in list
// order.
Lines run(int jobs, size_t stopAt, size_t failAt) {
  RecordingHost host;
  host.saveAnswers = {"a", "b", "c", "d", "e", "f"};
  try {
    runInListOrder(
        6, jobs, host,
        [&](size_t i, Host& h) {
          h.log("start " + std::to_string(i));
          return i == stopAt;
        },
        [&](size_t i, Host& h) -> Completion {
          std::this_thread::sleep_for(std::chrono::milliseconds(6 - static_cast<int>(i)));
          h.log("item " + std::to_string(i));
          h.messageBox("box " + std::to_string(i));
          h.log("name " + h.askSaveFileName().value_or("-"));
          if (i == failAt) throw Error("failed " + std::to_string(i));
          return [&host, i] { host.log("commit " + std::to_string(i)); };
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
  EXPECT_EQ(run(1, 1, 99),
            (Lines{"start 0", "item 0", "[message] box 0", "name a", "commit 0", "start 1"}));
  EXPECT_EQ(run(3, 99, 0).back(), "error: failed 0");
}

// A host that other threads may watch while a run talks to it.
struct WatchedHost : Host {
  std::mutex mutex;
  std::condition_variable changed;
  Lines lines;
  std::atomic<bool> stop{false};

  void log(std::string_view line) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
    changed.notify_all();
  }
  void progress(int position, int maximum) override {
    log("progress " + std::to_string(position) + "/" + std::to_string(maximum));
  }
  void messageBox(std::string_view) override {}
  std::optional<std::string> askSaveFileName() override { return std::nullopt; }
  bool stopRequested() override { return stop; }

  bool waitFor(const std::string& line) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }
};

// Waits until the condition holds; false when it does not within a generous time.
template <typename Condition>
bool waitUntil(const Condition& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The earliest item is shown as it goes, not when it ends; a later one only once it is
// the earliest, with its latest progress.
TEST(RunInListOrder, TheEarliestItemIsShownLive) {
  WatchedHost host;
  std::atomic<bool> laterReady{false};
  runInListOrder(
      2, 2, host, [](size_t, Host&) { return false; },
      [&](size_t i, Host& h) -> Completion {
        h.log("begun " + std::to_string(i));
        if (i == 0) {
          EXPECT_TRUE(host.waitFor("begun 0"));
          EXPECT_TRUE(waitUntil([&] { return laterReady.load(); }));
          h.progress(3, 4);
        } else {
          h.progress(9, 9);
          h.progress(1, 2);
          laterReady = true;
        }
        return {};
      });
  EXPECT_EQ(host.lines, (Lines{"begun 0", "progress 3/4", "begun 1", "progress 1/2"}));
}

// An error or a stop before an item ends the run: the items after the last one shown
// were under way, are asked to stop, and neither show nor commit anything.
TEST(RunInListOrder, ItemsAfterTheEndAreAskedToStopAndLeaveNothing) {
  struct Case {
    const char* name;
    size_t stopAt;
    size_t failAt;
    bool stopAll;
    std::string ending;  // "returned", "stopped" or the error
    Lines expected;
  };
  const size_t none = 99;
  const Lines shown = {"start 0", "item 0", "commit 0", "start 1"};
  Lines shownWithItem1 = shown;
  shownWithItem1.push_back("item 1");
  const std::vector<Case> cases = {
      {"error", none, 1, false, "failed", shownWithItem1},
      {"abort", 1, none, false, "returned", shown},
      {"stop requested", none, none, true, "stopped", shownWithItem1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedHost host;
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    std::string ending = "returned";
    try {
      runInListOrder(
          4, 4, host,
          [&](size_t i, Host& h) {
            if (i == 1) {
              EXPECT_TRUE(waitUntil([&] { return started == 4; }));
            }
            h.log("start " + std::to_string(i));
            return i == c.stopAt;
          },
          [&](size_t i, Host& h) -> Completion {
            ++started;
            if (i == 0) {
              h.log("item 0");
              return [&host] { host.log("commit 0"); };
            }
            if (i == 1) {
              if (c.stopAll) host.stop = true;
              h.log("item 1");
              if (i == c.failAt) throw Error("failed");
            }
            if (!waitUntil([&] { return h.stopRequested(); })) return {};
            ++stopped;
            throw Stopped{};
          });
    } catch (const Error& e) {
      ending = e.message();
    } catch (const Stopped&) {
      ending = "stopped";
    }
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(stopped.load(), c.failAt == 1 ? 2 : 3);
    EXPECT_EQ(host.lines, c.expected);
  }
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
