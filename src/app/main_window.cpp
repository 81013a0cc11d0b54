/*
 * Builds the main window from four tab pages, an operations row and a log, then wires the handlers
 * that drive the engine. Longer operations go through runJob, which disables the locked controls
 * and BStart_ and re-enables them in the runner's completion callback. Short operations use
 * runHere on the GUI thread. Each job receives its settings and file list as copies made when its
 * button is pressed. Where a job may have changed list_, the peak grid model is reloaded
 * afterwards.
 */
#include "app/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/about_window.h"
#include "app/converter_window.h"
#include "app/editor_window.h"
#include "app/log_view.h"
#include "app/memory_gauge.h"
#include "app/noise_chart.h"
#include "app/option_binding.h"
#include "app/peak_grid_model.h"
#include "core/error.h"
#include "filter/file_selection.h"
#include "filter/run.h"
#include "mgf/merge.h"
#include "mgf/repair.h"

namespace orbenal::app {

namespace {

// The memory gauge refreshes once a second.
constexpr int kMemoryTimerMs = 1000;

}  // namespace

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("Orbenal MGF Filter V22.08"));
  tabs_ = new QTabWidget;
  tabs_->addTab(buildBasicTab(), QStringLiteral("Basic Conversion"));
  tabs_->addTab(buildLimiterTab(), QStringLiteral("Limiter"));
  tabs_->addTab(buildInclusionTab(), QStringLiteral("Peak Inclusion / Exclusion"));
  tabs_->addTab(buildNoiseTab(), QStringLiteral("Noise filter"));
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  // As high as its tallest page, whichever shows: the log below keeps its height.
  tabs_->setFixedHeight(tabs_->sizeHint().height());
  layout->addWidget(tabs_);
  layout->addWidget(buildOperations());
  layout->addWidget(buildLogArea(), 1);
  setCentralWidget(central);
  buildMenu();
  // The runner gets Mdebug_, PgBar_ and Lprogress_ as they stand after the build calls above;
  // JobRunner accepts null for any of them.
  runner_ = std::make_unique<JobRunner>(*this, Mdebug_, PgBar_, Lprogress_);
  connect(runner_.get(), &JobRunner::finished, this, &MainWindow::jobFinished);

  // The options show their defaults before any handler is connected.
  groupRadioButtons(*this);
  // For example, filling EMaxPeaks with its default fires textChanged before that signal is
  // connected, so RbCropPeaks is not clicked by it.
  showSettings(*this, FilterSettings{});
  // Typing a peak count selects cropping; click() emits clicked, which also runs RbCropPeaksClick
  // and enables the low-pass controls.
  connect(findChild<QLineEdit*>(QStringLiteral("EMaxPeaks")), &QLineEdit::textChanged,
          findChild<QRadioButton*>(QStringLiteral("RbCropPeaks")), &QRadioButton::click);
  connect(findChild<QRadioButton*>(QStringLiteral("RbAllPeaks")), &QRadioButton::clicked, this,
          &MainWindow::RbAllPeaksClick);
  connect(findChild<QRadioButton*>(QStringLiteral("RbCropPeaks")), &QRadioButton::clicked, this,
          &MainWindow::RbCropPeaksClick);
  connect(findChild<QCheckBox*>(QStringLiteral("CbNoScanFiltering")), &QCheckBox::clicked, this,
          &MainWindow::CbNoScanFilteringClick);

  converter_ = std::make_unique<ConverterWindow>();
  editor_ = std::make_unique<EditorWindow>();
  about_ = std::make_unique<AboutWindow>();
  // The converter takes the count now and on every spin box change, and never reads jobs_ itself.
  converter_->setJobs(jobs_->value());
  connect(jobs_, &QSpinBox::valueChanged, this, [this](int jobs) { converter_->setJobs(jobs); });

  // A list that fails to read does not stop start-up: the Error is caught inside the job, so
  // runHere shows nothing, and the message is queued for the first turn of the event loop.
  runner_->runHere([this](Host& host) {
    try {
      lists::ReadInExclusionlist(list_, lists::kInExclusionListName, host);
    } catch (const Error& e) {
      // Shown once the window is up; the tolerance is still read below.
      QTimer::singleShot(0, this, [this, message = std::string(e.what())] {
        // runHere calls the lambda before returning, so the reference capture reaches the message
        // held by the outer lambda.
        runner_->runHere([&](Host& later) { later.messageBox(message); });
      });
    }
  });
  // The grid shows whatever list_ holds, whether or not the read succeeded.
  gridModel_->reload();
  tabs_->setCurrentIndex(0);
  // The options still hold the defaults shown above, so the tolerance starts from those.
  filterState_.MzTolerance = mzTolerance(readSettings(*this));

  connect(&memoryTimer_, &QTimer::timeout, this, &MainWindow::updateMemoryGauge);
  memoryTimer_.start(kMemoryTimerMs);
  // The window is fixed at its size hint, grown to at least 1000 by 760; the flags offer no
  // maximise button.
  setFixedSize(sizeHint().expandedTo(QSize(1000, 760)));
  setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

MainWindow::~MainWindow() {
  filterState_.AbortRequested = true;  // a filter run stops at its next file
  // Waiting here keeps a worker that reaches filterState_ or list_ through this from running after
  // the destructor returns.
  runner_->cancelAndWait();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The other windows only hide when closed; the main one ends the program.
  converter_->close();
  editor_->close();
  about_->close();
  QMainWindow::closeEvent(event);
}

std::vector<std::string> MainWindow::listedFiles() const {
  std::vector<std::string> files;
  for (int i = 0; i < ListBoxFormat_->count(); ++i) {
    files.push_back(QFile::encodeName(ListBoxFormat_->item(i)->text()).toStdString());
  }
  return files;
}

void MainWindow::lockForJob(bool locked) {
  for (QWidget* widget : lockedDuringJobs_) widget->setEnabled(!locked);
  // BStart_ is not in lockedDuringJobs_ and is switched here on its own.
  BStart_->setEnabled(!locked);
}

void MainWindow::runJob(JobRunner::Job job, std::function<void()> done) {
  lockForJob(true);
  // done runs after the controls unlock.
  runner_->start(std::move(job), [this, done = std::move(done)] {
    lockForJob(false);
    if (done) done();
  });
}

void MainWindow::Button1Click() {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters({QStringLiteral("MGF (*.MGF *.mgf *.MGF.gz *.mgf.gz)"),
                         QStringLiteral("MGX (*.MGX *.mgx *.MGX.gz *.mgx.gz)"),
                         QStringLiteral("MZXML (*.MZXML *.mzXML *.mzxml)"),
                         QStringLiteral("All files (*)")});
  // The typed filters are offered, but "All files" is preselected.
  dialog.selectNameFilter(QStringLiteral("All files (*)"));
  if (dialog.exec() != QDialog::Accepted) return;
  addChosenFiles(dialog.selectedFiles());
}

void MainWindow::addChosenFiles(const QStringList& names) {
  std::vector<std::string> chosen;
  for (const QString& name : names) chosen.push_back(QFile::encodeName(name).toStdString());
  FilterSettings settings = readSettings(*this);
  std::vector<std::string> files;
  // runHere returns only after the lambda has run, so files is filled when the loop below reads
  // it; only the names selectFiles returns are listed.
  runner_->runHere([&](Host& host) { files = filter::selectFiles(chosen, settings, host); });
  for (const std::string& file : files) ListBoxFormat_->addItem(QFile::decodeName(file.c_str()));
  if (settings.RbMGX) findChild<QRadioButton*>(QStringLiteral("RbMGX"))->setChecked(true);
}

// Clears files, log, chart, noise profile and list_, then reloads the model so the table matches
// the emptied list.
void MainWindow::Button6Click() {
  ListBoxFormat_->clear();
  Mdebug_->clear();
  ChartPersistent_->clearBars();
  noise_.clear();
  lists::clearGrid(list_);
  gridModel_->reload();
}

void MainWindow::selectionToList() {
  const QModelIndexList selected = SgInExclusion_->selectionModel()->selectedIndexes();
  // With no selection the current cell's row is used, or row 0 without one; e.g. cells in rows 4
  // and 2 give top 2 and bottom 4, stored below as 3 and 5.
  int top = SgInExclusion_->currentIndex().isValid() ? SgInExclusion_->currentIndex().row() : 0;
  int bottom = top;
  if (!selected.isEmpty()) {
    top = bottom = selected.front().row();
    for (const QModelIndex& index : selected) {
      top = std::min(top, index.row());
      bottom = std::max(bottom, index.row());
    }
  }
  list_.selectionTop = top + 1;  // grid rows count the header as row 0
  list_.selectionBottom = bottom + 1;
}

void MainWindow::BStartClick() {
  // Cleared first so that an abort from the previous run does not stop this one at once.
  filterState_.AbortRequested = false;
  Babort_->setEnabled(true);
  selectionToList();
  // Settings, files and job count are fixed at the press; filterState_ and list_ are reached
  // through this while the job runs, and the lock keeps their controls from editing them.
  runJob(
      [this, settings = readSettings(*this), files = listedFiles(), jobs = jobs_->value()](
          Host& host) { filter::runFromStart(filterState_, settings, list_, files, host, jobs); },
      [this] {
        // ABORT is enabled again after every run, aborted or not.
        Babort_->setEnabled(true);
        PgBar_->setValue(0);
        PgMem_->setValue(0);
        gridModel_->reload();
      });
}

void MainWindow::BabortClick() {
  // Only requests the stop; the running job reads the flag, and the button stays disabled until
  // the next start or finish.
  filterState_.AbortRequested = true;
  Babort_->setEnabled(false);
}

void MainWindow::Button8Click() {
  runJob([files = listedFiles()](Host& host) { mgf::Button8Click(files, host); });
}

void MainWindow::BFileRepairClick() {
  runJob([this, files = listedFiles()](Host& host) {
    mgf::BFileRepairClick(filterState_, files, host);
  });
}

void MainWindow::BPersistentClick() {
  // The chart is redrawn from noise_.Chart on the GUI thread, only once the job has ended.
  runJob(
      [this, settings = readSettings(*this), files = listedFiles()](Host& host) {
        // The tolerance is read when the job runs, not when the button is pressed.
        noise::BPersistentClick(noise_, settings, filterState_.MzTolerance, files, host);
      },
      [this] { ChartPersistent_->showBars(noise_.Chart); });
}

void MainWindow::AdvGlassButton4Click() {
  const FilterSettings settings = readSettings(*this);
  // Runs on the GUI thread and turns the noise profile into entries of list_; the reload then
  // shows them in the grid.
  runner_->runHere([&](Host& host) { noise::ProfileToExclusion(noise_, settings, list_, host); });
  gridModel_->reload();
}

void MainWindow::CbNoScanFilteringClick() {
  const bool shrink = findChild<QCheckBox*>(QStringLiteral("CbNoScanFiltering"))->isChecked();
  scanLevelBody_->setVisible(!shrink);
  // The height switches between the two constants, 338 open and 40 shrunk.
  scanLevelGroup_->setFixedHeight(shrink ? kShrunkScanLevelHeight : kScanLevelHeight);
}

// Keeping all peaks disables the low-pass options; RbCropPeaksClick enables them again.
void MainWindow::RbAllPeaksClick() {
  findChild<QCheckBox*>(QStringLiteral("CBLowPass"))->setEnabled(false);
  findChild<QLineEdit*>(QStringLiteral("ELowPass"))->setEnabled(false);
}

void MainWindow::RbCropPeaksClick() {
  findChild<QCheckBox*>(QStringLiteral("CBLowPass"))->setEnabled(true);
  findChild<QLineEdit*>(QStringLiteral("ELowPass"))->setEnabled(true);
}

void MainWindow::updateMemoryGauge() {
  try {
    const MemoryUse use = readMemoryUse();
    PgMem_->setValue(memoryGaugePosition(use.workingSetMiB, use.totalMiB));
  } catch (const Error& e) {
    memoryTimer_.stop();  // one message, not one a second; the gauge starts again after it
    // The message box is modal, so the timer stays stopped until the box is dismissed.
    runner_->runHere([&](Host& host) { host.messageBox(e.what()); });
    memoryTimer_.start();
  }
}

}  // namespace orbenal::app
