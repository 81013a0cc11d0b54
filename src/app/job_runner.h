#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"

class QLabel;
class QProgressBar;
class QThread;
class QWidget;

namespace orbenal::app {

class LogView;

// Runs the engine's jobs for a window, one at a time, on a worker thread. A job gets
// its inputs by value and hands its result back to the GUI thread in one queued call,
// so that the window never shares mutable state with a running job. What the job
// reports comes back too: log lines in batches, the progress bar and file counter on a
// timer, message boxes and the save dialog as questions the job waits for.
class JobRunner final : public QObject, private Host {
  Q_OBJECT

 public:
  // log, bar and counter may be null for a window that has none of them.
  JobRunner(QWidget& dialogParent, LogView* log, QProgressBar* bar, QLabel* counter);
  ~JobRunner() override;  // stops a job still running

  bool busy() const { return running_; }

  // Runs job(data, host) on the worker thread, then done(data) on the GUI thread, also
  // after an error (shown in a message box first), but not after stop().
  template <typename Data>
  void start(Data data, std::function<void(Data&, Host&)> job,
             std::function<void(Data)> done = {}) {
    auto owned = std::make_shared<Data>(std::move(data));
    startWork([owned, job = std::move(job)](Host& host) { job(*owned, host); },
              [owned, done = std::move(done)] {
                if (done) done(std::move(*owned));
              });
  }
  void start(const std::function<void(Host&)>& job);
  // Runs a short job on the GUI thread with the same reporting.
  void runHere(const std::function<void(Host&)>& job);
  // Stops a running job at its next piece of work and waits for its thread: its
  // questions are answered "cancelled", its result and the lines not yet shown are
  // dropped. For a window that closes.
  void stop();

 signals:
  void finished();

 private:
  // work runs on the worker thread; deliver, on the GUI thread once work has ended.
  void startWork(std::function<void(Host&)> work, std::function<void()> deliver);

  void log(std::string_view line) override;
  void progress(int position, int maximum) override;
  void fileCounter(int current, int total) override;
  void messageBox(std::string_view text) override;
  std::optional<std::string> askSaveFileName() override;
  bool stopRequested() override { return stopping_; }

  void flush();     // GUI thread: a batch of pending lines and the gauges to the widgets
  void flushAll();  // every pending line at once
  // GUI thread, the worker's last word: the job's end, unless it was stopped.
  void workEnded(unsigned serial, const std::function<void()>& deliver,
                 const std::optional<std::string>& error);
  // Shows the lines left a batch per turn of the event loop, then ends the job.
  void finishWhenShown();
  void showError(const std::string& text);
  // Runs question on the GUI thread; the worker waits for its answer, or for stop().
  template <typename Answer>
  Answer ask(std::function<Answer()> question, Answer whenStopped);

  QWidget& dialogParent_;
  LogView* log_;
  QProgressBar* bar_;
  QLabel* counter_;
  QTimer flushTimer_;
  QThread* worker_ = nullptr;
  bool running_ = false;              // from start() until the last line of the job is shown
  unsigned serial_ = 0;               // of the current job: a stopped job's last word is ignored
  std::function<void()> deliver_;     // the ended job's result, once its lines are shown
  std::optional<std::string> error_;  // the ended job's error

  std::mutex pendingMutex_;
  std::vector<std::string> pendingLines_;
  std::atomic<int> position_{0};
  std::atomic<int> maximum_{0};
  std::atomic<int> current_{0};
  std::atomic<int> total_{0};
  std::atomic<bool> counterChanged_{false};

  std::mutex questionMutex_;
  std::condition_variable answered_;
  std::atomic<bool> stopping_{false};
};

}  // namespace orbenal::app
