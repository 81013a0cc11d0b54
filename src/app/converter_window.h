#pragma once

#include <QMainWindow>

#include "app/job_runner.h"
#include "convert/scan_model.h"

class QAction;
class QCheckBox;
class QProgressBar;
class QPushButton;

namespace orbenal::app {

class LogView;

// "MZXML -> MGX": converts a batch of mzXML files on a worker thread.
class ConverterWindow final : public QMainWindow {
  Q_OBJECT

 public:
  ConverterWindow();

  // Files converted at once.
  void setJobs(int jobs) { jobs_ = jobs; }
  // The batch after the dialog: the chosen files, converted.
  void convertFiles(const QStringList& names);

 signals:
  void batchFinished();

 protected:
  // Sees every key press of the window before its controls do.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A batch stops at its next piece of work, its temporary output removed.
  void closeEvent(QCloseEvent* event) override;

 private:
  void Button2Click();
  void Button3Click();

  LogView* Memo1_;
  QProgressBar* PBar_;
  QPushButton* Button2_;
  QCheckBox* CbAutoCorrect_;
  QAction* RemoveSingletons1_;
  JobRunner runner_;
  int jobs_ = 1;
};

}  // namespace orbenal::app
