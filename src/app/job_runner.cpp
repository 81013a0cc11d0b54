#include "app/job_runner.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QThread>
#include <algorithm>

#include "app/log_view.h"

namespace orbenal::app {

namespace {

constexpr int kFlushIntervalMs = 50;
// A tick shows at most this many lines, so that a job that logs millions of lines
// never keeps the window from repainting for long.
constexpr size_t kLinesPerFlush = 10000;

bool onGuiThread() { return QThread::currentThread() == qApp->thread(); }

// The GUI library's start-up leaves the upper halves of the vector registers in use, and
// threads inherit them; until they are cleared every SSE instruction of the engine pays
// for a merge with them, which made a filter run 1.7 times as long as on the command line.
void clearUpperVectorHalves() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx")) asm volatile("vzeroupper");
#endif
}

}  // namespace

JobRunner::JobRunner(QWidget& dialogParent, LogView* log, QProgressBar* bar, QLabel* counter)
    : dialogParent_(dialogParent), log_(log), bar_(bar), counter_(counter) {
  flushTimer_.setInterval(kFlushIntervalMs);
  connect(&flushTimer_, &QTimer::timeout, this, &JobRunner::flush);
}

JobRunner::~JobRunner() { stop(); }

void JobRunner::start(const std::function<void(Host&)>& job) { startWork(job, {}); }

void JobRunner::startWork(std::function<void(Host&)> work, std::function<void()> deliver) {
  if (busy()) return;
  running_ = true;
  stopping_ = false;
  const unsigned serial = ++serial_;
  worker_ = QThread::create([this, serial, work = std::move(work), deliver = std::move(deliver)] {
    clearUpperVectorHalves();
    std::optional<std::string> error;
    try {
      work(*this);
    } catch (const std::exception& e) {  // the engine's errors, or out of memory
      error = e.what();
    } catch (const Stopped&) {
      return;  // stop() waits for this thread and drops the rest
    }
    QMetaObject::invokeMethod(
        this, [this, serial, deliver, error] { workEnded(serial, deliver, error); },
        Qt::QueuedConnection);
  });
  flushTimer_.start();
  worker_->start();
}

void JobRunner::runHere(const std::function<void(Host&)>& job) {
  clearUpperVectorHalves();
  try {
    job(*this);
  } catch (const std::exception& e) {
    flushAll();
    showError(e.what());
  }
  flushAll();
}

void JobRunner::stop() {
  if (!running_) return;
  {
    std::lock_guard lock(questionMutex_);
    stopping_ = true;
  }
  answered_.notify_all();
  if (worker_) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
  }
  ++serial_;  // its last word, if already queued, is ignored
  deliver_ = {};
  error_.reset();
  {
    std::lock_guard lock(pendingMutex_);
    pendingLines_.clear();
  }
  flushTimer_.stop();
  running_ = false;
}

void JobRunner::workEnded(unsigned serial, const std::function<void()>& deliver,
                          const std::optional<std::string>& error) {
  if (serial != serial_ || !worker_) return;
  worker_->wait();  // posting this call was the thread's last act
  delete worker_;
  worker_ = nullptr;
  deliver_ = deliver;
  error_ = error;
  finishWhenShown();
}

void JobRunner::finishWhenShown() {
  if (!running_) return;  // stopped meanwhile
  flush();
  if (!pendingLines_.empty()) {  // the worker has ended: no lock needed
    QTimer::singleShot(0, this, &JobRunner::finishWhenShown);
    return;
  }
  flushTimer_.stop();
  running_ = false;
  if (error_) showError(*error_);
  if (const std::function<void()> deliver = std::exchange(deliver_, {})) deliver();
  emit finished();
}

void JobRunner::log(std::string_view line) {
  std::lock_guard lock(pendingMutex_);
  pendingLines_.emplace_back(line);
}

void JobRunner::progress(int position, int maximum) {
  position_ = position;
  maximum_ = maximum;
}

void JobRunner::fileCounter(int current, int total) {
  current_ = current;
  total_ = total;
  counterChanged_ = true;
}

void JobRunner::flush() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(pendingMutex_);
    if (pendingLines_.size() <= kLinesPerFlush) {
      lines.swap(pendingLines_);
    } else {
      const auto end = pendingLines_.begin() + kLinesPerFlush;
      lines.assign(std::make_move_iterator(pendingLines_.begin()), std::make_move_iterator(end));
      pendingLines_.erase(pendingLines_.begin(), end);
    }
  }
  if (log_ && !lines.empty()) log_->appendLines(lines);
  if (bar_) {
    const int position = position_;
    bar_->setRange(0, std::max({maximum_.load(), position, 1}));
    bar_->setValue(position);
  }
  if (counter_ && counterChanged_.exchange(false)) {
    counter_->setText(QStringLiteral("%1 / %2").arg(current_.load()).arg(total_.load()));
  }
}

void JobRunner::flushAll() {
  for (;;) {
    flush();
    std::lock_guard lock(pendingMutex_);
    if (pendingLines_.empty()) return;
  }
}

void JobRunner::showError(const std::string& text) {
  QMessageBox::critical(&dialogParent_, QApplication::applicationName(),
                        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

template <typename Answer>
Answer JobRunner::ask(std::function<Answer()> question, Answer whenStopped) {
  if (onGuiThread()) {
    flushAll();
    return question();
  }
  // Shared with the queued call, which may come after the worker stopped waiting.
  auto answer = std::make_shared<std::optional<Answer>>();
  QMetaObject::invokeMethod(
      this,
      [this, answer, question = std::move(question)] {
        if (stopping_) return;
        flushAll();  // the lines logged before the question are shown before it
        Answer given = question();
        {
          std::lock_guard lock(questionMutex_);
          *answer = std::move(given);
        }
        answered_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(questionMutex_);
  answered_.wait(lock, [&] { return answer->has_value() || stopping_; });
  return answer->has_value() ? **answer : whenStopped;
}

void JobRunner::messageBox(std::string_view text) {
  const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  ask<bool>(
      [this, shown] {
        QMessageBox::information(&dialogParent_, QApplication::applicationName(), shown);
        return true;
      },
      false);
}

std::optional<std::string> JobRunner::askSaveFileName() {
  return ask<std::optional<std::string>>(
      [this]() -> std::optional<std::string> {
        const QString name = QFileDialog::getSaveFileName(&dialogParent_);
        if (name.isEmpty()) return std::nullopt;
        return QFile::encodeName(name).toStdString();
      },
      std::nullopt);
}

}  // namespace orbenal::app
