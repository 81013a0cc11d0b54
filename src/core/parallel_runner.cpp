/*
 * Runs a batch of items either on the calling thread or on worker threads, keeping what the user
 * sees in list order. Each worker takes the next index under a mutex and runs it against its
 * slot's BufferedHost, which records log lines, message boxes and the file result. The calling
 * thread waits for slot 0, 1, … in turn, then marks the file counter and replays that slot onto
 * the real host. A stop or an error sets a shared flag that keeps new items from starting.
 * runSideBySide runs parts at once and rethrows their first error.
 */
#include "core/parallel_runner.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbenal::core {
namespace {

// What one item said, kept until it is its turn to reach the real host.
struct BufferedHost : Host {
  // message true stands for a message box, false for a log line; one vector keeps both kinds in
  // the order they came.
  struct Event {
    bool message;
    std::string text;
  };
  std::vector<Event> events;
  std::optional<FileResult> result;  // an item reports it last

  void log(std::string_view line) override { events.push_back({false, std::string(line)}); }
  // Progress is dropped; only log lines, messages and the result survive the replay.
  void progress(int, int) override {}
  void messageBox(std::string_view text) override { events.push_back({true, std::string(text)}); }
  // An item on a worker cannot ask the user, so it always gets no name.
  std::optional<std::string> askSaveFileName() override { return std::nullopt; }
  // A later fileDone overwrites an earlier one; only the last is replayed.
  void fileDone(const FileResult& done) override { result = done; }

  void replay(Host& host) const {
    for (const Event& event : events) {
      if (event.message) {
        host.messageBox(event.text);
      } else {
        host.log(event.text);
      }
    }
    if (result) host.fileDone(*result);
  }
};

// One per item. Only the worker that took the item writes it; the calling thread reads it after
// seeing done under the mutex.
struct Slot {
  BufferedHost host;
  std::exception_ptr error;
  bool stopped = false;  // stopBefore ended the run here
  bool done = false;
};

}  // namespace

void runInListOrder(size_t count, int jobs, Host& host,
                    const std::function<bool(size_t, Host&)>& stopBefore,
                    const std::function<void(size_t, Host&)>& item) {
  const int total = static_cast<int>(count);
  // With one job or one item, everything runs here against the real host, with nothing buffered,
  // and exceptions pass straight out.
  if (jobs <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) {
      if (stopBefore(i, host)) return;
      host.fileCounter(static_cast<int>(i) + 1, total);
      item(i, host);
    }
    return;
  }
  std::vector<Slot> slots(count);
  std::mutex mutex;
  std::condition_variable finished;
  size_t next = 0;
  bool ending = false;  // no further item starts
  const auto work = [&] {
    for (;;) {
      size_t i;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Workers end once every index is taken or once any item has stopped or failed.
        if (ending || next == count) return;
        i = next++;
      }
      Slot& slot = slots[i];
      bool end = false;
      // An exception from stopBefore or item is stored for the calling thread rather than ending
      // the worker.
      try {
        slot.stopped = stopBefore(i, slot.host);
        if (!slot.stopped) item(i, slot.host);
      } catch (...) {
        slot.error = std::current_exception();
      }
      end = slot.stopped || slot.error != nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex);
        slot.done = true;
        // ending never goes back to false, so no item starts after a stop or an error.
        ending = ending || end;
      }
      finished.notify_all();
    }
  };
  std::vector<std::thread> workers;
  // No more workers than items.
  for (int j = 0; j < jobs && j < total; ++j) workers.emplace_back(work);
  std::exception_ptr error;
  for (size_t i = 0; i < count; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      // The caller waits for item i to finish, unless the run has ended before i was taken.
      // Example: ending is set with next = 3: item 2 was taken and is waited for, while item 3
      // never started and the loop breaks.
      finished.wait(lock, [&] { return slots[i].done || (ending && i >= next); });
      if (!slots[i].done) break;  // never started: the run ended before it
    }
    // A stopped item gets no counter mark, but its logged lines are still replayed.
    if (!slots[i].stopped) host.fileCounter(static_cast<int>(i) + 1, total);
    slots[i].host.replay(host);
    if (slots[i].stopped) break;
    if (slots[i].error) {
      error = slots[i].error;
      break;
    }
  }
  // Items already taken run to their end before this returns; their buffered output is dropped.
  for (std::thread& worker : workers) worker.join();
  // Only the earliest failing item in list order is rethrown.
  if (error) std::rethrow_exception(error);
}

void runSideBySide(size_t count, const std::function<void(size_t)>& part) {
  std::vector<std::exception_ptr> errors(count);
  const auto run = [&](size_t k) {
    try {
      part(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  {
    // The jthreads join when this block ends, so the error list is read only after every part has
    // finished.
    std::vector<std::jthread> threads;
    for (size_t k = 1; k < count; ++k) threads.emplace_back(run, k);
    // Part 0 runs on this thread; with count 0, nothing runs at all.
    if (count > 0) run(0);
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace orbenal::core
