#include "core/parallel_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/error.h"

namespace orbenal::core {
namespace {

// A thread that cannot be started (out of memory or of threads) is an error of the
// job, not the end of the program.
template <typename Thread, typename... Arguments>
Thread startThread(Arguments&&... arguments) {
  try {
    return Thread(std::forward<Arguments>(arguments)...);
  } catch (const std::system_error& e) {
    throw Error("Cannot start a thread: " + e.code().message());
  }
}

// The host of one item of a batch: holds what the item says until the item is the
// earliest unfinished one, then passes everything on as it comes.
class Relay final : public Host {
 public:
  explicit Relay(Host& target) : target_(target) {}

  void log(std::string_view line) override {
    pass([line = std::string(line)](Host& target) { target.log(line); });
  }
  void messageBox(std::string_view text) override {
    pass([text = std::string(text)](Host& target) { target.messageBox(text); });
  }
  void fileDone(const FileResult& result) override {
    pass([result](Host& target) { target.fileDone(result); });
  }

  void progress(int position, int maximum) override {
    std::lock_guard lock(mutex_);
    if (live_) return target_.progress(position, maximum);
    progress_ = {position, maximum};
  }

  // The dialog waits until the item is shown.
  std::optional<std::string> askSaveFileName() override {
    std::unique_lock lock(mutex_);
    shown_.wait(lock, [&] { return live_ || dropped_; });
    if (!live_) throw Stopped{};
    return target_.askSaveFileName();
  }

  bool stopRequested() override { return dropped_ || target_.stopRequested(); }

  // Passes on what was held; from now on everything goes to the target at once.
  void goLive() {
    std::lock_guard lock(mutex_);
    for (const auto& call : held_) call(target_);
    held_.clear();
    if (progress_) target_.progress(progress_->first, progress_->second);
    live_ = true;
    shown_.notify_all();
  }

  // The item will never be shown: it is asked to stop.
  void drop() {
    std::lock_guard lock(mutex_);
    dropped_ = true;
    shown_.notify_all();
  }

 private:
  void pass(std::function<void(Host&)> call) {
    std::lock_guard lock(mutex_);
    if (live_) return call(target_);
    held_.push_back(std::move(call));
  }

  Host& target_;
  std::mutex mutex_;
  std::condition_variable shown_;
  bool live_ = false;
  std::atomic<bool> dropped_{false};
  std::vector<std::function<void(Host&)>> held_;  // what the item said, in order
  std::optional<std::pair<int, int>> progress_;   // the latest, while held
};

struct Slot {
  explicit Slot(Host& target) : relay(target) {}
  Relay relay;
  Completion completion;
  std::exception_ptr error;
  bool done = false;
};

// Items of a batch taken in list order by up to `threads` threads. However the batch
// ends, no further item starts, the unshown ones are dropped and every thread is
// joined before the slots go.
class Crew {
 public:
  Crew(std::deque<Slot>& slots, const std::function<Completion(size_t, Host&)>& item)
      : slots_(slots), item_(item) {}
  ~Crew() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    for (Slot& slot : slots_) slot.relay.drop();
    for (std::thread& thread : threads_) thread.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  void start(size_t threads) {
    for (size_t k = 0; k < threads; ++k) {
      threads_.push_back(startThread<std::thread>([this] { work(); }));
    }
  }

  Slot& waitUntilDone(size_t i) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return slots_[i].done; });
    return slots_[i];
  }

 private:
  void work() {
    for (;;) {
      size_t i;
      {
        std::lock_guard lock(mutex_);
        if (ending_ || next_ == slots_.size()) return;
        i = next_++;
      }
      Slot& slot = slots_[i];
      Completion completion;
      std::exception_ptr error;
      try {
        completion = item_(i, slot.relay);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        slot.completion = std::move(completion);
        slot.error = error;
        slot.done = true;
      }
      done_.notify_all();
    }
  }

  std::deque<Slot>& slots_;
  const std::function<Completion(size_t, Host&)>& item_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable done_;
  size_t next_ = 0;
  bool ending_ = false;
};

}  // namespace

void runInListOrder(size_t count, int jobs, Host& host,
                    const std::function<bool(size_t, Host&)>& stopBefore,
                    const std::function<Completion(size_t, Host&)>& item) {
  const int total = static_cast<int>(count);
  const size_t threads = std::min(count, static_cast<size_t>(std::max(jobs, 1)));
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) {
      if (stopBefore(i, host)) return;
      host.fileCounter(static_cast<int>(i) + 1, total);
      if (const Completion completion = item(i, host)) completion();
    }
    return;
  }
  std::deque<Slot> slots;
  for (size_t i = 0; i < count; ++i) slots.emplace_back(host);
  std::exception_ptr error;
  {
    Crew crew(slots, item);
    crew.start(threads);
    for (size_t i = 0; i < count; ++i) {
      if (stopBefore(i, host)) break;
      host.fileCounter(static_cast<int>(i) + 1, total);
      slots[i].relay.goLive();
      Slot& slot = crew.waitUntilDone(i);
      if (slot.error) {
        error = slot.error;
        break;
      }
      if (slot.completion) slot.completion();
    }
  }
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
    std::vector<std::jthread> threads;
    for (size_t k = 1; k < count; ++k) threads.push_back(startThread<std::jthread>(run, k));
    if (count > 0) run(0);
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

Completion commitAndReport(FileOutcome outcome, Host& host) {
  return [outcome = std::move(outcome), &host] {
    if (outcome.commit) outcome.commit();
    host.fileDone(outcome.result);
  };
}

int threadsToUse(int asked) {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(asked, 1, std::max(hardware, 1));
}

}  // namespace orbenal::core
