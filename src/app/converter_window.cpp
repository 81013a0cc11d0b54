/*
 * Builds the mzXML converter window and hands each chosen batch of files to a JobRunner, which
 * converts them on a worker thread. When a batch starts, the window reads its two options and
 * passes them, the file names and the job count into the job by value. Button2 stays disabled from
 * the start of a batch until the runner's finished signal, which the window passes on as
 * batchFinished. An application-wide event filter adds lines to the log for every key press
 * delivered inside this window.
 */
#include "app/converter_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/log_view.h"
#include "convert/conversion_run.h"

namespace orbenal::app {

namespace {

// The lines an arrow key adds before "Current series is: ".
const char* arrowLine(int key) {
  // Returns null for any key but the four arrows, so eventFilter then logs only the series line;
  // the texts go into the log exactly as written, capitals included.
  switch (key) {
    case Qt::Key_Left:
      return "Key left";
    case Qt::Key_Up:
      return "Key up";
    case Qt::Key_Right:
      return "Key Right";
    case Qt::Key_Down:
      return "Key Down";
    default:
      return nullptr;
  }
}

}  // namespace

// Members initialise in declaration order, so Memo1_ and PBar_ already point at their widgets when
// runner_ receives them; no counter label is passed, so the runner never shows a file count here.
ConverterWindow::ConverterWindow()
    : Memo1_(new LogView),
      PBar_(new QProgressBar),
      Button2_(new QPushButton(QStringLiteral("Select and Convert MZXML files "))),
      CbAutoCorrect_(new QCheckBox(QStringLiteral("Auto correct masses"))),
      runner_(*this, Memo1_, PBar_, nullptr) {
  setObjectName(QStringLiteral("TFormMZXML2MGF"));
  setWindowTitle(QStringLiteral("MZXML -> MGX"));
  Memo1_->setObjectName(QStringLiteral("Memo1"));
  Memo1_->setReadOnly(true);
  PBar_->setObjectName(QStringLiteral("PBar"));
  PBar_->setTextVisible(false);
  Button2_->setObjectName(QStringLiteral("Button2"));
  Button2_->setMinimumHeight(48);
  CbAutoCorrect_->setObjectName(QStringLiteral("CbAutoCorrect"));
  // The check box and the menu action start from a default-constructed ConverterSettings, so the
  // window's defaults follow that struct.
  CbAutoCorrect_->setChecked(convert::ConverterSettings{}.CbAutoCorrect);
  // The copy button is not kept as a member; after construction it is reached only through its
  // clicked connection and its object name.
  auto* copy = new QPushButton(QStringLiteral("C"));
  copy->setObjectName(QStringLiteral("Button3"));
  copy->setFixedWidth(32);

  auto* top = new QVBoxLayout;
  top->addWidget(Button2_);
  top->addWidget(CbAutoCorrect_, 0, Qt::AlignRight);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(PBar_, 1);
  bottom->addWidget(copy);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(top);
  layout->addWidget(Memo1_, 1);
  layout->addLayout(bottom);
  setCentralWidget(central);

  QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
  RemoveSingletons1_ = options->addAction(QStringLiteral("Remove Singletons"));
  RemoveSingletons1_->setObjectName(QStringLiteral("RemoveSingletons1"));
  RemoveSingletons1_->setCheckable(true);
  RemoveSingletons1_->setChecked(convert::ConverterSettings{}.RemoveSingletons1);

  std::vector<std::string> introduction(std::begin(convert::kConverterIntroduction),
                                        std::end(convert::kConverterIntroduction));
  Memo1_->appendLines(introduction);

  connect(Button2_, &QPushButton::clicked, this, &ConverterWindow::Button2Click);
  connect(copy, &QPushButton::clicked, this, &ConverterWindow::Button3Click);
  // finishWhenShown emits finished after a normal end and after an error has been shown, but
  // stop() does not emit it.
  connect(&runner_, &JobRunner::finished, this, [this] {
    Button2_->setEnabled(true);
    emit batchFinished();
  });
  // Installed on the application, the filter sees events for every object, including each child
  // control of this window, before they handle them.
  qApp->installEventFilter(this);
  // The menu bar's height is added so that the central area itself gets the 470 pixels.
  resize(551, 470 + menuBar()->sizeHint().height());
}

void ConverterWindow::Button2Click() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("OpenDialogBatch"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setDefaultSuffix(QStringLiteral("mzxml"));
  dialog.setNameFilters({QStringLiteral("mzXML / mzML (*.mzXML *.mzML *.mzXML.gz *.mzML.gz)"),
                         QStringLiteral("All files (*)")});
  // A cancelled dialog starts no batch.
  if (dialog.exec() != QDialog::Accepted) return;
  convertFiles(dialog.selectedFiles());
}

void ConverterWindow::convertFiles(const QStringList& names) {
  if (runner_.busy()) return;  // one batch at a time: a batch owns the converter's table
  std::vector<std::string> files;
  for (const QString& name : names) files.push_back(QFile::encodeName(name).toStdString());
  convert::ConverterSettings settings;
  settings.CbAutoCorrect = CbAutoCorrect_->isChecked();
  settings.RemoveSingletons1 = RemoveSingletons1_->isChecked();
  Button2_->setEnabled(false);
  // Settings, files and jobs_ are copied now, so edits during a run apply only to the next batch;
  // e.g. setJobs(4) after this call leaves the running batch at the old count.
  runner_.start([this, settings, files = std::move(files), jobs = jobs_](Host& host) {
    convert::Button2Click(state_, settings, files, host, jobs);
  });
}

// Shows the notice through runHere so the message box gets the runner's dialog parent and its
// error handling.
void ConverterWindow::Button3Click() {
  Memo1_->copyAll();
  runner_.runHere([](Host& host) { host.messageBox("Notes copied to clipboard"); });
}

bool ConverterWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Presses aimed at the other windows of the application pass through untouched.
  if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
    // A key press passes the filter again for each parent it propagates to: count it
    // once, where it was first delivered.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    // A press that the focused control ignores reaches the filter again for each parent; only the
    // call for the focused control, or for the window when nothing has focus, passes this test.
    if (widget == first) {
      std::vector<std::string> lines;
      // An arrow key logs two lines, e.g. Left gives "Key left" then the series line.
      if (const char* arrow = arrowLine(static_cast<QKeyEvent*>(event)->key())) {
        lines.emplace_back(arrow);
      }
      lines.emplace_back("Current series is: 0");  // CurrentChart: nothing sets it
      Memo1_->appendLines(lines);
    }
  }
  // This code only observes: the return value is left to the base class, so the key still reaches
  // its control.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace orbenal::app
