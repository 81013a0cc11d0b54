#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/job_runner.h"
#include "core/scan_table.h"
#include "lists/peak_list.h"
#include "noise/noise_profile.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace orbenal::app {

class AboutWindow;
class ConverterWindow;
class EditorWindow;
class LogView;
class NoiseChart;
class PeakGridModel;

// The main window: the file list, every option, the peak list's grid, the noise
// chart, the log and the gauges. Its jobs run on the engine through a JobRunner; the
// controls that change files, lists or options are locked while one runs.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();
  ~MainWindow() override;

  // What the file dialog of "Select MGF / MGX file(s)" does with the chosen files.
  void addChosenFiles(const QStringList& names);

  ConverterWindow& converterWindow() { return *converter_; }
  EditorWindow& editorWindow() { return *editor_; }
  AboutWindow& aboutWindow() { return *about_; }

 signals:
  void jobFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // "Scan level limiter" open, and shrunk to its check box.
  static constexpr int kScanLevelHeight = 338;
  static constexpr int kShrunkScanLevelHeight = 40;

  // Building the controls (main_window_layout.cpp).
  QWidget* buildBasicTab();
  QWidget* buildLimiterTab();
  QWidget* buildInclusionTab();
  QWidget* buildNoiseTab();
  QWidget* buildOperations();
  QWidget* buildLogArea();
  void buildMenu();

  // Handlers, named after their controls.
  void Button1Click();
  void Button6Click();
  void BStartClick();
  void BabortClick();
  void Button8Click();
  void BFileRepairClick();
  void BPersistentClick();
  void AdvGlassButton4Click();
  void CbNoScanFilteringClick();
  void RbAllPeaksClick();
  void RbCropPeaksClick();
  void updateMemoryGauge();

  std::vector<std::string> listedFiles() const;
  void selectionToList();  // the grid's cell selection, as a run reads it
  // Locks the controls and starts the job; they unlock when it has finished.
  template <typename Data>
  void runJob(Data data, std::function<void(Data&, Host&)> job, std::function<void(Data)> done) {
    lockForJob(true);
    runner_->start(std::move(data), std::move(job), std::move(done));
  }
  void runJob(const std::function<void(Host&)>& job);
  void lockForJob(bool locked);

  lists::PeakListState list_;
  noise::NoiseState noise_;
  float mzTolerance_ = 0;  // set at start-up and by each filter run, read by the profile
  // The running filter's own state, kept here only to press "ABORT" (an atomic flag).
  std::shared_ptr<FilterState> runningFilter_;

  QTabWidget* tabs_ = nullptr;
  QListWidget* ListBoxFormat_ = nullptr;
  QGroupBox* scanLevelGroup_ = nullptr;
  QWidget* scanLevelBody_ = nullptr;
  QTableView* SgInExclusion_ = nullptr;
  PeakGridModel* gridModel_ = nullptr;
  NoiseChart* ChartPersistent_ = nullptr;
  QPushButton* BStart_ = nullptr;
  QPushButton* Babort_ = nullptr;
  QSpinBox* jobs_ = nullptr;
  LogView* Mdebug_ = nullptr;
  QProgressBar* PgBar_ = nullptr;
  QLabel* Lprogress_ = nullptr;
  QProgressBar* PgMem_ = nullptr;
  std::vector<QWidget*> lockedDuringJobs_;
  QTimer memoryTimer_;

  std::unique_ptr<ConverterWindow> converter_;
  std::unique_ptr<EditorWindow> editor_;
  std::unique_ptr<AboutWindow> about_;
  std::unique_ptr<JobRunner> runner_;  // last: it ends a running job before the rest goes
};

}  // namespace orbenal::app
