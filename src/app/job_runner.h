#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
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

// Runs the engine's jobs for a window, one at a time, on a worker thread, and brings
// what they report back to the GUI thread: log lines in batches, the progress bar and
// file counter on a timer, message boxes and the save dialog as blocking questions.
class JobRunner final : public QObject, private Host {
  Q_OBJECT

 public:
  using Job = std::function<void(Host&)>;

  // log, bar and counter may be null for a window that has none of them.
  JobRunner(QWidget& dialogParent, LogView* log, QProgressBar* bar, QLabel* counter);
  ~JobRunner() override;

  bool busy() const { return running_; }
  // Runs job on a worker thread, then done on the GUI thread, also after an error,
  // which shows in a message box first.
  void start(Job job, std::function<void()> done = {});
  // Runs a short job on the GUI thread with the same reporting.
  void runHere(const Job& job);
  // Ends a running job as soon as it can: its questions answer "cancelled" without a
  // dialog. Returns once the worker has ended; the GUI keeps handling events meanwhile.
  void cancelAndWait();

 signals:
  void finished();

 private:
  void log(std::string_view line) override;
  void progress(int position, int maximum) override;
  void fileCounter(int current, int total) override;
  void messageBox(std::string_view text) override;
  std::optional<std::string> askSaveFileName() override;

  void flush();     // GUI thread: a batch of pending lines and the gauges to the widgets
  void flushAll();  // every pending line at once
  // After the worker: shows the lines left a batch per turn of the event loop, then ends
  // the job.
  void finishWhenShown();
  void showError(const std::string& text);
  void onWorkerEnded();
  // Runs question on the GUI thread, waiting for its answer when called from the worker.
  template <typename Answer>
  Answer ask(const std::function<Answer()>& question, Answer whenCancelled);

  QWidget& dialogParent_;
  LogView* log_;
  QProgressBar* bar_;
  QLabel* counter_;
  QTimer flushTimer_;
  QThread* worker_ = nullptr;
  bool running_ = false;  // from start() until the last line of the job is shown
  std::function<void()> done_;
  std::optional<std::string> error_;  // written by the worker before it ends

  std::mutex pendingMutex_;
  std::vector<std::string> pendingLines_;
  std::atomic<int> position_{0};
  std::atomic<int> maximum_{0};
  std::atomic<int> current_{0};
  std::atomic<int> total_{0};
  std::atomic<bool> counterChanged_{false};
  std::atomic<bool> cancelling_{false};
};

}  // namespace orbenal::app
