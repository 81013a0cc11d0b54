// The main window's controls, tab by tab, with their captions and hints.
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include "app/about_window.h"
#include "app/controls.h"
#include "app/converter_window.h"
#include "app/editor_window.h"
#include "app/log_view.h"
#include "app/main_window.h"
#include "app/noise_chart.h"
#include "app/peak_grid_model.h"

namespace orbenal::app {

namespace {

// Wraps a layout in a titled box. setLayout hands the layout over to the box, so each call needs a
// fresh layout and the caller keeps only the returned box. The title is decoded as Latin-1.
QGroupBox* group(const char* title, QLayout* layout) {
  auto* box = new QGroupBox(QString::fromLatin1(title));
  box->setLayout(layout);
  return box;
}

// Stacks the given rows top to bottom in list order and ends with a stretch of factor 1, so spare
// height collects below the last row instead of spreading the rows apart.
QVBoxLayout* column(std::initializer_list<QLayout*> rows) {
  auto* layout = new QVBoxLayout;
  for (QLayout* row : rows) layout->addLayout(row);
  layout->addStretch(1);
  return layout;
}

// The controls of "Scan level REJECTION" or "Scan level INCLUSION".
struct ScanLevelNames {
  // Names of the three radio buttons for any, all and none of the selected entries, in their order
  // on the first row; cutoff and cutoffCaption fill the second row, off the third.
  const char* any;
  const char* all;
  const char* none;
  const char* cutoff;
  const char* cutoffCaption;
  const char* off;
};

// Builds the same three rows for both scan level boxes, so the REJECTION and INCLUSION boxes
// differ only in the names and caption passed in. option_binding finds controls by name, so the
// two calls use distinct names.
QVBoxLayout* scanLevelChoices(const ScanLevelNames& names) {
  return column({
      row({radio(names.any, "Any "), radio(names.all, "All selected"),
           radio(names.none, "None of the selected")}),
      row({label(names.cutoffCaption), edit(names.cutoff, 40), label(" of the selected")}),
      row({radio(names.off, "No filtering on scan level")}),
  });
}

}  // namespace

// Builds the first tab: the file list on the left, which takes all spare width through its stretch
// factor, and a column of three buttons in a "Select files" box on the right.
QWidget* MainWindow::buildBasicTab() {
  ListBoxFormat_ = new QListWidget;
  ListBoxFormat_->setObjectName(QStringLiteral("ListBoxFormat"));
  auto* select = button("Button1", "Select MGF / MGX file(s)");
  auto* converter = button("Button3", "MZXML -> MGF/MGX");
  auto* clear = button("Button6", "Clear file selection");
  connect(select, &QPushButton::clicked, this, &MainWindow::Button1Click);
  // show() then raise() brings the one converter window forward, whether it was hidden or already
  // open behind this one; a click never makes a second window.
  connect(converter, &QPushButton::clicked, this, [this] {
    converter_->show();
    converter_->raise();
  });
  connect(clear, &QPushButton::clicked, this, &MainWindow::Button6Click);
  // Only select and clear join lockedDuringJobs_; the converter button and the file list stay out
  // of it.
  lockedDuringJobs_.insert(lockedDuringJobs_.end(), {select, clear});

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {select, converter, clear}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(ListBoxFormat_, 1);
  layout->addWidget(group("Select files", buttons));
  return page;
}

// Builds a grid of two rows: captions on row 0, and on row 1 three columns of boxes, with the
// MS/MS, tolerance and charge boxes on the left, the scan level box in the middle and the MGX-only
// boxes on the right.
QWidget* MainWindow::buildLimiterTab() {
  // MS/MS Level limiter
  QLineEdit* maxPeaks = edit("EMaxPeaks");
  QLineEdit* intensityCutoff = edit("EIntensityCutoff");
  QLineEdit* minPeakMz = edit("EminPeakMZ");
  // An edit box that a label receives as its second argument is made first and held in a variable,
  // because the same widget is needed by the label and in the row; the other edit boxes are built
  // inline.
  auto* msms = column({
      row({radio("RbAllPeaks", "Keep all peaks (reformat only)")}),
      row({radio("RbCropPeaks", "Keep most intense"), maxPeaks, label("Peaks per scan", maxPeaks)}),
      row({radio("RbDynamic", "Dynamic cutoff")}),
      row({radio("RbIntensePeaks", "Keep peaks with min."), intensityCutoff,
           label("% avg intensity", intensityCutoff)}),
      row({label("Minimum peak M/Z", minPeakMz), minPeakMz}),
      row({check("CbPeakSeparation", "Collapse peak clusters within"), edit("EpeakSeparation"),
           label("M/Z")}),
      row({check("CBLowPass", "Low-pass filter"), edit("ELowPass"), label("m/z")}),
  });

  // Scan level limiter: its check box on top stays visible when the group shrinks.
  QLineEdit* minCharge = edit("EminCharge");
  QLineEdit* minMass = edit("EminPrecursorMAss");
  QLineEdit* minPeaks = edit("EminPeaks");
  QLineEdit* minIntensity = edit("EminIntensity");
  auto* charges = label("Keep scans with charges (Pos and Neg) ");
  auto* bodyLayout = column({
      row({charges}),
      row({check("CbZ1", "1"), check("CbZ2", "2"), check("CbZ3", "3"), check("CbZ4", "4"),
           check("CbZ5", ">4")}),
      row({check("CbMaxCharge", "-but only up to max:"), edit("EMaxCharge"), label("+/-")}),
      row({label("Minimum Charge", minCharge), minCharge}),
      row({label("Min. Precursor mass", minMass), minMass}),
      row({label("Min # peaks in scan for acceptance:", minPeaks), minPeaks}),
      row({radio("RbFixedMin", "Fixed at:"), radio("RbDynamicMin", "Dynamic with mass")}),
      row({label("Min. avg scan intensity", minIntensity), minIntensity}),
      row({check("CbPIntensity", "Min. Prec. Intensity"), edit("EminPintensity")}),
      row({check("CbMinPBInt", "Min. base peak intensity:"), edit("EMinBPint")}),
  });
  // Zero margins line the body's rows up with the check box above them; the group box supplies the
  // outer margins.
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  // The body is a widget of its own, held in scanLevelBody_, so its ten rows can be handled as one
  // piece apart from the check box above them.
  scanLevelBody_ = new QWidget;
  scanLevelBody_->setLayout(bodyLayout);
  auto* noScanFiltering = check("CbNoScanFiltering", "NO filtering on scan-level");
  auto* scanLevel = new QVBoxLayout;
  scanLevel->addWidget(noScanFiltering);
  scanLevel->addWidget(scanLevelBody_, 1);
  scanLevelGroup_ = group("Scan level limiter", scanLevel);
  // The box's height is fixed at kScanLevelHeight rather than following its rows; the stretch
  // under it in the middle column keeps it at the top.
  scanLevelGroup_->setFixedHeight(kScanLevelHeight);

  QLineEdit* tolerance = edit("EMZtolerance");
  auto* toleranceRows =
      column({row({label("Mass tolerance for peaks", tolerance), tolerance, label("M/Z")})});
  QLineEdit* forceCharge = edit("EForceCharge");
  auto* forceRows = column({row({check("CbForceCharge", "Assign charge to all scans"),
                                 label("Value:", forceCharge), forceCharge, label("+/-")})});
  auto* msRows = column({
      row({check("CbExportMS", "Include MS level data")}),
      row({radio("RbMsAll", "All")}),
      row({radio("RbMSMax", "Only top"), edit("EMaxMSPEaks")}),
      row({radio("RbMSIntensity", "Min. intensity of:"), edit("EMsCutoffInt")}),
      row({check("CbParentScanOnly", "Only Parent scan")}),
  });
  auto* rejectedRows = column({row({radio("RbRemoveRejected", "Remove them")}),
                               row({radio("RbGhostRejected", "Annotate them (MGX only)")})});

  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  // The first caption spans columns 0 and 1, over both the left and middle columns; the second
  // sits over column 2 alone.
  layout->addWidget(label("Common features"), 0, 0, 1, 2);
  layout->addWidget(label("MGX features only"), 0, 2);
  auto* left = new QVBoxLayout;
  left->addWidget(group("MS/MS Level limiter", msms));
  left->addWidget(group("Tolerance", toleranceRows));
  left->addWidget(group("Force Charge", forceRows));
  // Each column ends with a stretch so its boxes stay at the top when the grid row is taller than
  // the column.
  left->addStretch(1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(scanLevelGroup_);
  middle->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(group("MS Level limiter (MGX only)", msRows));
  right->addWidget(group("Rejected peaks", rejectedRows));
  right->addStretch(1);
  layout->addLayout(left, 1, 0);
  layout->addLayout(middle, 1, 1);
  layout->addLayout(right, 1, 2);
  // Here the whole page joins lockedDuringJobs_, where the other tabs add single widgets.
  lockedDuringJobs_.push_back(page);
  return page;
}

// Builds the inclusion/exclusion tab: the peak grid with its row of one-letter buttons on the
// left, and the two scan level boxes on the right. The model holds list_ by reference, so a change
// made to list_ outside the model shows only after gridModel_->reload().
QWidget* MainWindow::buildInclusionTab() {
  gridModel_ = new PeakGridModel(list_, this);
  SgInExclusion_ = new QTableView;
  SgInExclusion_->setObjectName(QStringLiteral("SgInExclusion"));
  SgInExclusion_->setModel(gridModel_);
  SgInExclusion_->verticalHeader()->hide();
  // One width per column in PeakGridModel::Column order; the loop reads widths[c] for every c
  // below ColumnCount, so a new column needs a width here too. Their sum is 651.
  const int widths[] = {64, 61, 125, 176, 92, 69, 64};
  int allColumns = 0;
  for (int c = 0; c < PeakGridModel::ColumnCount; ++c) {
    SgInExclusion_->setColumnWidth(c, widths[c]);
    allColumns += widths[c];
  }
  // Wide enough for every column beside the vertical scroll bar, so that "Rejector" is
  // never cut off at the right edge.
  SgInExclusion_->setMinimumWidth(allColumns +
                                  SgInExclusion_->verticalScrollBar()->sizeHint().width() +
                                  2 * SgInExclusion_->frameWidth());
  // The indicator is set before sorting is enabled because setSortingEnabled(true) sorts at once
  // by the current indicator; this makes the first sort "#" ascending, through
  // PeakGridModel::sort.
  SgInExclusion_->horizontalHeader()->setSortIndicator(PeakGridModel::Number, Qt::AscendingOrder);
  SgInExclusion_->setSortingEnabled(true);

  auto* load = button("Button2", "L", "Load settings");
  auto* none = button("Button5", "N", "Select none");
  auto* all = button("Button4", "A", "Select all");
  auto* save = button("BsaveExclusion", "S", "Save list");
  auto* editList = button("BeditInclusion", "E", "Edit inclusion list");
  load->setEnabled(false);  // "L" and "S" carry no action
  save->setEnabled(false);
  // The lists:: calls change list_ directly, outside the model, so reload() resets the model and
  // the view reads every row again; without it the old check marks would stay on screen.
  connect(all, &QPushButton::clicked, this, [this] {
    lists::Button4Click(list_);
    gridModel_->reload();
  });
  connect(none, &QPushButton::clicked, this, [this] {
    lists::Button5Click(list_);
    gridModel_->reload();
  });
  connect(editList, &QPushButton::clicked, this, [this] {
    editor_->show();
    editor_->raise();
    editor_->EditInclusionlist();
  });
  auto* buttons = new QHBoxLayout;
  // The leading stretch pushes the five 32-pixel buttons to the right edge under the grid.
  buttons->addStretch(1);
  for (QPushButton* b : {load, none, all, save, editList}) {
    b->setFixedWidth(32);
    buttons->addWidget(b);
  }

  auto* groups = new QWidget;
  auto* groupsLayout = new QVBoxLayout(groups);
  groupsLayout->addWidget(
      group("Scan level REJECTION",
            scanLevelChoices({"RbSExclusionAny", "RbSExclusionAll", "RbSExclusionNone",
                              "EScanExclusionCutoff", "Reject scans that contain",
                              "RbNoScanLevelExclusion"})));
  groupsLayout->addWidget(
      group("Scan level INCLUSION",
            scanLevelChoices({"RbSinclusionAny", "RbSinclusionAll", "RbSinclusionNone",
                              "EScanInclusionCutoff", "Keep scans that contain",
                              "RbNoScanLevelInclusion"})));
  groupsLayout->addStretch(1);

  auto* gridArea = new QVBoxLayout;
  gridArea->addWidget(SgInExclusion_, 1);
  gridArea->addLayout(buttons);
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(gridArea, 1);
  layout->addWidget(groups);
  // The grid, the none and all buttons and both scan level boxes join lockedDuringJobs_; the edit
  // button does not.
  lockedDuringJobs_.insert(lockedDuringJobs_.end(), {SgInExclusion_, none, all, groups});
  return page;
}

// Builds the noise tab: a row of profile controls above the persistence chart, which takes all
// spare height through its stretch factor.
QWidget* MainWindow::buildNoiseTab() {
  auto* profile = button("BPersistent", "Get noise profile");
  auto* toList = button("AdvGlassButton4", "Profile to exclusion list :");
  QLineEdit* cutoff = edit("EPersistentCutoff", 48);
  QLineEdit* percentage = edit("EPersistentPercentage", 48);
  connect(profile, &QPushButton::clicked, this, &MainWindow::BPersistentClick);
  connect(toList, &QPushButton::clicked, this, &MainWindow::AdvGlassButton4Click);
  ChartPersistent_ = new NoiseChart;
  ChartPersistent_->setObjectName(QStringLiteral("ChartPersistent"));

  auto* controls = new QWidget;
  auto* controlsLayout = new QHBoxLayout(controls);
  controlsLayout->setContentsMargins(0, 0, 0, 0);
  // The list is spelled std::initializer_list<QWidget*> because it mixes buttons, labels and line
  // edits, and a plain braced list of different pointer types cannot be deduced in a range-for.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           profile, label("Show top", cutoff), cutoff, label("-most persistent peaks"),
           label("Min.", percentage), percentage, label("% persistence"), toList}) {
    controlsLayout->addWidget(widget);
  }
  controlsLayout->addStretch(1);
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(controls);
  layout->addWidget(ChartPersistent_, 1);
  // Only the controls row joins lockedDuringJobs_; the chart is never added to it.
  lockedDuringJobs_.push_back(controls);
  return page;
}

// Builds the "Operations" box: start, merge and repair on the left with the format and job count
// controls, and ABORT alone at the right end.
QWidget* MainWindow::buildOperations() {
  BStart_ = button("BStart", "Start filtering");
  auto* merge = button("Button8", "Merge files");
  auto* repair = button("BFileRepair", "File Repair");
  Babort_ = button("Babort", "ABORT");
  auto* mgf = radio("RbMGF", ".MGF");
  auto* mgx = radio("RbMGX", ".MGX");
  jobs_ = new QSpinBox;
  jobs_->setObjectName(QStringLiteral("SpinJobs"));
  jobs_->setRange(1, 64);
  // The start value is the thread count, at least 1; setValue clamps to the range, so a machine
  // reporting 128 threads starts at 64.
  jobs_->setValue(std::max(1, QThread::idealThreadCount()));
  jobs_->setToolTip(QStringLiteral(
      "Files filtered or converted at the same time; threads to spare read a file in parts"));
  connect(BStart_, &QPushButton::clicked, this, &MainWindow::BStartClick);
  connect(Babort_, &QPushButton::clicked, this, &MainWindow::BabortClick);
  connect(merge, &QPushButton::clicked, this, &MainWindow::Button8Click);
  connect(repair, &QPushButton::clicked, this, &MainWindow::BFileRepairClick);

  // The two format radio buttons share one widget so that they join lockedDuringJobs_ together.
  auto* format = new QWidget;
  auto* formatLayout = row({label("Output format:"), mgf, mgx});
  formatLayout->setContentsMargins(0, 0, 0, 0);
  format->setLayout(formatLayout);
  auto* operations = new QHBoxLayout;
  for (QWidget* widget : std::initializer_list<QWidget*>{BStart_, merge, repair, format,
                                                         label("Files at once:", jobs_), jobs_}) {
    operations->addWidget(widget);
  }
  operations->addStretch(1);
  operations->addWidget(Babort_);
  lockedDuringJobs_.insert(lockedDuringJobs_.end(), {merge, repair, format, jobs_});
  return group("Operations", operations);
}

// Builds the log view with its copy button, and below it a progress row with the file bar, its
// count label and the memory gauge.
QWidget* MainWindow::buildLogArea() {
  Mdebug_ = new LogView;
  Mdebug_->setObjectName(QStringLiteral("Mdebug"));
  auto* copy = button("Button9", "C");
  copy->setFixedWidth(32);
  connect(copy, &QPushButton::clicked, Mdebug_, &LogView::copyAll);
  PgBar_ = new QProgressBar;
  PgBar_->setObjectName(QStringLiteral("PgBar"));
  PgBar_->setTextVisible(false);
  // A range of 0 to 1 at value 0 shows an empty bar beside the "0 / 0" label.
  PgBar_->setRange(0, 1);
  PgBar_->setValue(0);
  Lprogress_ = new QLabel(QStringLiteral("0 / 0"));
  Lprogress_->setObjectName(QStringLiteral("Lprogress"));
  PgMem_ = new QProgressBar;
  PgMem_->setObjectName(QStringLiteral("PgMem"));
  // The range 0 to 100 matches memoryGaugePosition, which returns a percentage in that range.
  PgMem_->setRange(0, 100);
  PgMem_->setValue(0);

  auto* logRow = new QHBoxLayout;
  logRow->addWidget(Mdebug_, 1);
  logRow->addWidget(copy, 0, Qt::AlignTop);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(label("File:"));
  progressRow->addWidget(PgBar_, 3);
  progressRow->addWidget(Lprogress_);
  progressRow->addSpacing(24);
  progressRow->addWidget(label("Memory usage"));
  progressRow->addWidget(PgMem_, 1);
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(logRow, 1);
  layout->addLayout(progressRow);
  return area;
}

// Puts a single ABOUT action straight on the menu bar, with no drop-down menu; triggering it shows
// about_ over this window.
void MainWindow::buildMenu() {
  QAction* aboutAction = menuBar()->addAction(QStringLiteral("ABOUT"));
  aboutAction->setObjectName(QStringLiteral("ABOUT"));
  connect(aboutAction, &QAction::triggered, this, [this] { about_->showOver(*this); });
}

}  // namespace orbenal::app
