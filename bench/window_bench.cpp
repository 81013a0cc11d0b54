// How live the window stays while it works: the longest the GUI thread goes without
// handling a 10 ms timer during a filter run of the given file, and while a job logs
// a million lines. Run by bench/window.sh under QT_QPA_PLATFORM=offscreen.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <string>

#include "app/job_runner.h"
#include "app/log_view.h"
#include "app/main_window.h"

namespace {

// The longest interval between ticks of a 10 ms timer while it runs.
class TickWatch {
 public:
  TickWatch() {
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, clock_.restart()); });
    clock_.start();
    timer_.start(10);
  }
  qint64 longestMs() const { return longest_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

void filterRun(const QString& file) {
  QElapsedTimer clock;
  qint64 boxShown = 0;
  QTimer answerer;  // "formatting done!" waits for its OK
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxShown = clock.elapsed();
      box->accept();
    }
  });
  answerer.start(5);
  orbenal::app::MainWindow window;
  window.show();
  window.addChosenFiles({file});
  QSignalSpy finished(&window, &orbenal::app::MainWindow::jobFinished);
  clock.start();
  TickWatch ticks;
  window.findChild<QAbstractButton*>(QStringLiteral("BStart"))->click();
  finished.wait(600000);
  std::printf(
      "filter run: %.2f s to its last message box, %.2f s in all, longest GUI pause %lld ms\n",
      boxShown / 1000.0, clock.elapsed() / 1000.0, static_cast<long long>(ticks.longestMs()));
}

void millionLines() {
  QWidget parent;
  auto* log = new orbenal::app::LogView(&parent);
  QProgressBar bar(&parent);
  parent.show();
  orbenal::app::JobRunner runner(parent, log, &bar, nullptr);
  QSignalSpy finished(&runner, &orbenal::app::JobRunner::finished);
  QElapsedTimer clock;
  clock.start();
  TickWatch ticks;
  runner.start([](orbenal::Host& host) {
    for (int i = 0; i < 1000000; ++i) {
      host.log("scan " + std::to_string(i) + " rejected on account of low intensity");
    }
  });
  finished.wait(600000);
  std::printf("10^6 log lines: %.2f s until shown, %lld lines, longest GUI pause %lld ms\n",
              clock.elapsed() / 1000.0, static_cast<long long>(log->blockCount()),
              static_cast<long long>(ticks.longestMs()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // as the program does
  if (argc > 1) filterRun(QString::fromLocal8Bit(argv[1]));
  millionLines();
  return 0;
}
