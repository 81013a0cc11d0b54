// The window driven as a user would, headless: controls, handlers, and whole jobs
// compared with the command line's.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QValueAxis>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/about_window.h"
#include "app/converter_window.h"
#include "app/editor_window.h"
#include "app/log_view.h"
#include "app/main_window.h"
#include "app/memory_gauge.h"
#include "app/noise_chart.h"
#include "build_info.h"
#include "cli/commands.h"
#include "convert/base64.h"
#include "convert/conversion_run.h"
#include "core/settings.h"
#include "support/test_support.h"

using namespace orbenal;
using orbenal::app::MainWindow;
namespace fs = std::filesystem;

namespace {

// Every wait for a job or a conversion batch gives up after two minutes, so a run that never ends
// fails its test instead of hanging the suite.
constexpr int kJobTimeoutMs = 120000;

// Answers every dialog the window opens, keeping the message boxes' texts; a save
// dialog gets the next of saveNames.
class DialogAnswerer : public QObject {
 public:
  // The 5 ms timer keeps firing inside the nested event loop that a modal dialog's exec() runs,
  // which is how a dialog opened deep inside a handler still gets answered. Nothing is answered
  // until the event loop turns, so texts appear in messages only after the test waits or spins
  // events.
  DialogAnswerer() {
    connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::answer);
    timer_.start(5);
  }
  // Message box texts in the order the boxes appeared; tests compare the whole list, so a stray
  // extra box fails them.
  QStringList messages;
  // Consumed from the front, one name per file dialog. Once it is empty every further file dialog
  // is rejected, which is how a test cancels a save.
  QStringList saveNames;

 private:
  // Only the current modal widget is looked at. A message box has its text recorded before it is
  // accepted, so the text is kept even though the box closes.
  void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->accept();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      // Rejecting makes the code that opened the dialog see a cancel, just as when a user presses
      // Cancel.
      if (saveNames.isEmpty()) return dialog->reject();
      dialog->selectFile(saveNames.takeFirst());
      // accept is called by name through Qt's meta-object system, which reaches the slot whatever
      // its C++ access, after the chosen file is selected.
      QMetaObject::invokeMethod(dialog, "accept");
    }
  }
  // A member, so the polling stops when the answerer is destroyed at the end of the test that made
  // it.
  QTimer timer_;
};

// An MGF file of MS/MS scans that pass the default options (charge 2+, precursor m/z
// 400-1200 with an intensity, 40-80 peaks of 1,000-100,000 from m/z 60 to 1,500), the
// same for the same seed. Every scan holds 110.0712 and 147.1128 (persistent noise),
// every third one 371.1012 (the example list's first rejector).
std::string generatedMgf(int scans, unsigned seed) {
  // A fixed seed gives the same sequence of draws. With the same standard library, writeMgfFiles
  // therefore produces byte-identical files in the window's folder and in the command line's
  // folder.
  std::mt19937 random(seed);
  // Used for both peak m/z and precursor draws; the precursor maps the draw onto 400-1200 below.
  std::uniform_real_distribution<double> mz(60, 1500);
  std::uniform_real_distribution<double> intensity(1000, 100000);
  std::string text;
  // One buffer for each formatted piece: the scan header block or a single peak line.
  char line[96];
  for (int s = 1; s <= scans; ++s) {
    // The draw is mapped linearly from 60-1500 onto 400-1200, e.g. a draw of 780 gives 400 + 800 *
    // 720 / 1440 = 800.0000.
    std::snprintf(line, sizeof line, "BEGIN IONS\r\nTITLE=scan %d\r\nPEPMASS=%.4f %.1f\r\n", s,
                  400 + 800 * (mz(random) - 60) / 1440, intensity(random));
    text += line;
    // Lines end in CRLF, matching what the example list and the editor test write.
    text += "CHARGE=2+\r\nSCANS=" + std::to_string(s) + "\r\n";
    // The two fixed peaks are in every scan, so their bins reach 100 % in the noise profile.
    std::vector<double> peaks = {110.0712, 147.1128};
    // Scans 3, 6, 9 and so on: in a 60-scan file that is 20 scans, a third of them.
    if (s % 3 == 0) peaks.push_back(371.1012);
    // random() % 41 is 0 to 40, so each scan gets 40 to 80 random peaks besides the two or three
    // fixed ones.
    for (int n = 40 + static_cast<int>(random() % 41); n > 0; --n) peaks.push_back(mz(random));
    // Sorting places the fixed peaks among the random ones so every scan lists its peaks in
    // ascending m/z.
    std::sort(peaks.begin(), peaks.end());
    for (double peak : peaks) {
      // Each peak gets its own intensity draw, so the fixed peaks do not share one intensity
      // across scans.
      std::snprintf(line, sizeof line, "%.4f %.1f\r\n", peak, intensity(random));
      text += line;
    }
    text += "END IONS\r\n";
  }
  return text;
}

// An mzXML file of an MS1 scan and two MS/MS scans, 32-bit peaks.
std::string smallMzxml() {
  // The attributes written per scan are the only ones the converter is given here: scan number, MS
  // level, retention time, precursor and peaks.
  std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<mzXML>\n<msRun>\n";
  for (int s = 1; s <= 3; ++s) {
    // Scan 1 is the survey (MS1) scan; scans 2 and 3 are MS/MS.
    const bool survey = s == 1;
    text += "<scan num=\"" + std::to_string(s) + "\" msLevel=\"" + (survey ? "1" : "2") +
            "\" retentionTime=\"PT" + std::to_string(10 * s) + ".5S\">";
    // Only the MS/MS scans carry a precursor: 512.25 with intensity 5000.
    if (!survey) text += "<precursorMz precursorIntensity=\"5000\">512.25</precursorMz>";
    // Three m/z-intensity pairs per scan, declared as 32-bit values in network byte order. The
    // middle intensity depends on the scan: 30100, 30200 and 30300 for scans 1 to 3.
    text += "<peaks precision=\"32\" byteOrder=\"network\" pairOrder=\"m/z-int\">" +
            convert::encodeBase64(
                test::packed<float>({150.5, 2000, 300.25, 30000 + 100.0 * s, 512.25, 9000})) +
            "</peaks></scan>\n";
  }
  // The closing tags are appended once, after the last scan.
  return text + "</msRun>\n</mzXML>\n";
}

// Runs in a temporary folder, the program's current folder.
class Workplace {
 public:
  // previous_ is read before the body switches folders, so relative names such as run.log and
  // InExclusionList.txt resolve inside the temporary folder while the Workplace lives.
  Workplace() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
  // The destructor body runs before the members are destroyed, so the old folder is current again
  // before dir_ goes away.
  ~Workplace() { fs::current_path(previous_); }
  const test::TempDir& dir() const { return dir_; }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  test::TempDir dir_;
  fs::path previous_;
};

// Looks the control up by object name anywhere below window. When none is found, the name is
// logged before the null is returned, so the failing name shows in the test output.
template <typename Widget>
Widget* child(QWidget& window, const char* name) {
  auto* widget = window.findChild<Widget*>(QLatin1String(name));
  if (!widget) qWarning("no control %s", name);
  return widget;
}

// QAbstractButton::click emits clicked at once, so the button's handler has run when this returns.
void click(QWidget& window, const char* name) { child<QAbstractButton>(window, name)->click(); }

// The spy is made before the click, so a job that finishes during the click's own handler still
// counts. Returns false if jobFinished is not seen within kJobTimeoutMs.
bool runToEnd(MainWindow& window, const char* button) {
  QSignalSpy finished(&window, &MainWindow::jobFinished);
  click(window, button);
  return finished.wait(kJobTimeoutMs);
}

// toLatin1 turns characters outside Latin-1 into '?', which is enough for log lines compared with
// the command line's.
std::vector<std::string> lines(const QStringList& list) {
  std::vector<std::string> result;
  for (const QString& line : list) result.push_back(line.toLatin1().toStdString());
  return result;
}

// "Mdebug" is the main window's log; the converter window's log is "Memo1", which callers pass
// explicitly.
QStringList logOf(QWidget& window, const char* name = "Mdebug") {
  return child<app::LogView>(window, name)->lines();
}

// The names become absolute paths in the workplace and go straight to addChosenFiles, the same
// entry a user reaches after the file dialog.
void addFiles(MainWindow& window, const Workplace& place, const std::vector<std::string>& names) {
  QStringList paths;
  for (const std::string& name : names) paths << QString::fromStdString(place.file(name));
  window.addChosenFiles(paths);
}

// The command line with its log lines kept off the test's output.
int runSilently(const std::vector<std::string>& words) {
  // Flushing first sends anything already buffered to the real stderr rather than to /dev/null.
  std::fflush(stderr);
  // dup keeps a copy of the original stderr so that dup2 can put it back after the command has run
  // with fd 2 pointing at /dev/null.
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  // cli::runCommand returns the command line's exit status; the caller expects 0 for a successful
  // run.
  const int status = cli::runCommand(words);
  // This second flush happens before stderr is restored, so lines the command buffered also go to
  // /dev/null.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(null);
  return status;
}

// Relative names: the inputs and their outputs are found in whatever folder is current.
const std::vector<std::string> kMgfFiles = {"a.mgf", "b.mgf", "c.mgf"};

// The three MGF files, 60, 40 and 20 scans.
void writeMgfFiles(const Workplace& place) {
  for (size_t i = 0; i < kMgfFiles.size(); ++i) {
    // a.mgf, b.mgf and c.mgf get 60, 40 and 20 scans from seeds 7, 8 and 9.
    place.dir().write(kMgfFiles[i], generatedMgf(60 - 20 * static_cast<int>(i), 7 + i));
  }
}

// ORBENAL_SOURCE_DIR comes from the build, so the example list is copied from the source tree into
// the workplace.
void copyExampleList(const Workplace& place) {
  fs::copy_file(fs::path(ORBENAL_SOURCE_DIR) / "examples/InExclusionList.txt",
                place.file("InExclusionList.txt"));
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // With the C numeric locale the decimal point is '.', both in the %.4f text that generatedMgf
    // writes and in the numbers the window parses.
    std::setlocale(LC_NUMERIC, "C");
    // Offscreen windows cannot pass size hints on nor be raised: those warnings say
    // nothing here.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
          if (message.contains(QStringLiteral("This plugin does not support"))) return;
          previous(type, context, message);
        });
  }

  // QTest runs these private slots one after another in the order they are declared, after
  // initTestCase.
  void everyControlShowsItsCaptionAndDefault();
  void windowsShowTheirCaptions();
  void aListThatFailsIsShownOnceTheWindowIsUp();
  void handlersActOnTheControls();
  void chosenFilesPassTheDialogCheck();
  void filterRunMatchesTheCommandLine();
  void abortStopsBetweenFiles();
  void anErrorShowsAndTheWindowGoesOn();
  void cellSelectionReachesTheRun();
  void noiseProfileFillsTheChartAndTheList();
  void repairAsksForEachName();
  void converterWindowConvertsAndHandlesKeys();
  void editorOpensAndSaves();
  void memoryGaugeIsRoundedAndFull();
  void tourForScreenshots();
};

// Each option's kind, found with findOption, decides where its caption comes from. An edit box
// takes the caption of the QLabel whose buddy it is, or no caption at all. A check box or radio
// button uses its own text, and its checked state gives "1" or "0".
void WindowTest::everyControlShowsItsCaptionAndDefault() {
  Workplace place;
  MainWindow window;
  struct Case {
    const char* name;
    const char* caption;  // of a check box or radio button, or an edit box's label
    const char* value;    // an edit box's text, or "1" / "0"
  };
  const Case cases[] = {
      {"RbAllPeaks", "Keep all peaks (reformat only)", "0"},
      {"RbCropPeaks", "Keep most intense", "0"},
      {"EMaxPeaks", "Peaks per scan", "125"},
      {"RbDynamic", "Dynamic cutoff", "1"},
      {"RbIntensePeaks", "Keep peaks with min.", "0"},
      {"EIntensityCutoff", "% avg intensity", "100"},
      {"EminPeakMZ", "Minimum peak M/Z", "100"},
      {"CbPeakSeparation", "Collapse peak clusters within", "1"},
      {"EpeakSeparation", nullptr, "0.05"},
      {"CBLowPass", "Low-pass filter", "0"},
      {"ELowPass", nullptr, "400"},
      {"CbZ1", "1", "1"},
      {"CbZ2", "2", "1"},
      {"CbZ3", "3", "1"},
      {"CbZ4", "4", "1"},
      {"CbZ5", ">4", "1"},
      {"CbMaxCharge", "-but only up to max:", "1"},
      {"EMaxCharge", nullptr, "9"},
      {"EminCharge", "Minimum Charge", "0"},
      {"EminPrecursorMAss", "Min. Precursor mass", "100"},
      {"EminPeaks", "Min # peaks in scan for acceptance:", "10"},
      {"RbFixedMin", "Fixed at:", "0"},
      {"RbDynamicMin", "Dynamic with mass", "1"},
      {"EminIntensity", "Min. avg scan intensity", "1000"},
      {"CbPIntensity", "Min. Prec. Intensity", "0"},
      {"EminPintensity", nullptr, "10000"},
      {"CbMinPBInt", "Min. base peak intensity:", "1"},
      {"EMinBPint", nullptr, "10000"},
      {"CbNoScanFiltering", "NO filtering on scan-level", "0"},
      {"EMZtolerance", "Mass tolerance for peaks", "0.05"},
      {"CbExportMS", "Include MS level data", "1"},
      {"RbMsAll", "All", "0"},
      {"RbMSMax", "Only top", "1"},
      {"EMaxMSPEaks", nullptr, "500"},
      {"RbMSIntensity", "Min. intensity of:", "0"},
      {"EMsCutoffInt", nullptr, "10000"},
      {"CbParentScanOnly", "Only Parent scan", "0"},
      {"CbForceCharge", "Assign charge to all scans", "0"},
      {"EForceCharge", "Value:", "2"},
      {"RbRemoveRejected", "Remove them", "1"},
      {"RbGhostRejected", "Annotate them (MGX only)", "0"},
      {"RbSExclusionAny", "Any ", "0"},
      {"RbSExclusionAll", "All selected", "0"},
      {"RbSExclusionNone", "None of the selected", "0"},
      {"EScanExclusionCutoff", nullptr, "1"},
      {"RbNoScanLevelExclusion", "No filtering on scan level", "1"},
      {"RbSinclusionAny", "Any ", "0"},
      {"RbSinclusionAll", "All selected", "0"},
      {"RbSinclusionNone", "None of the selected", "0"},
      {"EScanInclusionCutoff", nullptr, "1"},
      {"RbNoScanLevelInclusion", "No filtering on scan level", "1"},
      {"EPersistentCutoff", "Show top", "100"},
      {"EPersistentPercentage", "Min.", "50"},
      {"RbMGF", ".MGF", "1"},
      {"RbMGX", ".MGX", "0"},
  };
  // One row per option: adding an option without adding its row here fails this comparison.
  QCOMPARE(std::size(cases), kOptionCount);
  for (const Case& c : cases) {
    const Option* option = findOption(c.name);
    QVERIFY2(option, c.name);
    QString caption;
    QString value;
    // A nullptr caption in the table means no label has the edit as buddy, and it is compared with
    // an empty QString.
    if (option->kind == OptionKind::Edit) {
      auto* edit = child<QLineEdit>(window, c.name);
      QVERIFY2(edit, c.name);
      value = edit->text();
      for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() == edit) caption = label->text();
      }
    } else {
      // The static_cast gives both arms of the conditional the same type, QAbstractButton*.
      auto* button = option->kind == OptionKind::Check
                         ? static_cast<QAbstractButton*>(child<QCheckBox>(window, c.name))
                         : child<QRadioButton>(window, c.name);
      QVERIFY2(button, c.name);
      caption = button->text();
      value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    QCOMPARE(caption, c.caption ? QString::fromLatin1(c.caption) : QString());
    QCOMPARE(value, QString::fromLatin1(c.value));
  }
}

void WindowTest::windowsShowTheirCaptions() {
  Workplace place;
  MainWindow window;
  QCOMPARE(window.windowTitle(), QStringLiteral("Orbenal MGF Filter V22.08"));
  // Equal minimum and maximum sizes mean the main window cannot be resized.
  QCOMPARE(window.minimumSize(), window.maximumSize());
  auto* tabs = window.findChild<QTabWidget*>();
  QStringList tabNames;
  for (int i = 0; i < tabs->count(); ++i) tabNames << tabs->tabText(i);
  QCOMPARE(tabNames, (QStringList{"Basic Conversion", "Limiter", "Peak Inclusion / Exclusion",
                                  "Noise filter"}));
  QCOMPARE(tabs->currentIndex(), 0);
  QCOMPARE(window.menuBar()->actions().front()->text(), QStringLiteral("ABOUT"));
  QCOMPARE(child<QLabel>(window, "Lprogress")->text(), QStringLiteral("0 / 0"));
  // The workplace is empty, so loading the peak list at start logs that the file is missing.
  QCOMPARE(logOf(window), QStringList{"Error: file not found: InExclusionList.txt"});

  struct Button {
    const char* name;
    const char* caption;
    const char* hint;
  };
  const Button buttons[] = {
      {"Button1", "Select MGF / MGX file(s)", ""},
      {"Button3", "MZXML -> MGF/MGX", ""},
      {"Button6", "Clear file selection", ""},
      {"BStart", "Start filtering", ""},
      {"Button8", "Merge files", ""},
      {"BFileRepair", "File Repair", ""},
      {"Babort", "ABORT", ""},
      {"Button9", "C", ""},
      {"BPersistent", "Get noise profile", ""},
      {"AdvGlassButton4", "Profile to exclusion list :", ""},
      {"Button2", "L", "Load settings"},
      {"Button5", "N", "Select none"},
      {"Button4", "A", "Select all"},
      {"BsaveExclusion", "S", "Save list"},
      {"BeditInclusion", "E", "Edit inclusion list"},
  };
  window.show();
  tabs->setCurrentIndex(2);  // a tab's buttons are placed when it shows
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  int lastX = -1;
  for (const Button& b : buttons) {
    auto* button = child<QPushButton>(window, b.name);
    QVERIFY2(button, b.name);
    QCOMPARE(button->text(), QString::fromLatin1(b.caption));
    QCOMPARE(button->toolTip(), QString::fromLatin1(b.hint));
    // Only the five small buttons have tooltips, and only they are checked for increasing x.
    if (*b.hint) {  // L N A S E, left to right
      QVERIFY2(button->x() > lastX, b.name);
      lastX = button->x();
    }
  }

  auto* grid = child<QTableView>(window, "SgInExclusion");
  QStringList headers;
  QList<int> widths;
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    widths << grid->columnWidth(c);
  }
  QCOMPARE(headers,
           (QStringList{"#", "Selected", "Group", "Peaktype", "Mass", "Includer", "Rejector"}));
  QCOMPARE(widths, (QList<int>{64, 61, 125, 176, 92, 69, 64}));
  // Also holds when the list file is missing, as here.
  QCOMPARE(grid->model()->rowCount(), 1);  // no list file: one empty row

  QCOMPARE(window.converterWindow().windowTitle(), QStringLiteral("MZXML -> MGX"));
  QCOMPARE(window.editorWindow().windowTitle(), QStringLiteral("Editor"));
  QCOMPARE(window.aboutWindow().windowTitle(), QStringLiteral("About Orbenal filter"));
  // The About text must begin with the build's own version string, kBuildVersion.
  QVERIFY(window.aboutWindow().findChild<QTextBrowser*>()->toPlainText().startsWith(
      QStringLiteral("Orbenal MGF Filter %1\n").arg(QLatin1String(kBuildVersion))));
  QVERIFY(!window.converterWindow().isVisible() && !window.editorWindow().isVisible());
  QStringList introduction;
  for (const char* line : convert::kConverterIntroduction) introduction << line;
  // The converter's log starts out holding exactly the lines of kConverterIntroduction.
  QCOMPARE(logOf(window.converterWindow(), "Memo1"), introduction);

  // The first menu-bar action is "ABOUT"; triggering it must show the About window without making
  // it modal.
  window.menuBar()->actions().front()->trigger();
  QVERIFY(window.aboutWindow().isVisible() && !window.aboutWindow().isModal());

  // Every column of the peak list is in sight, "Rejector" too.
  tabs->setCurrentIndex(2);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // A maximum of 0 means the grid needs no horizontal scrolling at the window's fixed size.
  QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
}

void WindowTest::aListThatFailsIsShownOnceTheWindowIsUp() {
  Workplace place;
  place.dir().write("InExclusionList.txt", "500.5\tgood\r\nabc\tbad\r\n");
  DialogAnswerer answerer;
  MainWindow window;
  // The error box is not raised during construction; it waits for the event loop, so nothing has
  // been answered yet.
  QVERIFY(answerer.messages.isEmpty());  // not while the window is being made
  // QTRY_COMPARE spins the event loop until the box has been answered or the time runs out.
  QTRY_COMPARE(answerer.messages.size(), 1);
  QVERIFY2(answerer.messages[0].startsWith("InExclusionList.txt:2: "),
           qPrintable(answerer.messages[0]));
  // A failed load leaves the grid with its single empty row.
  QCOMPARE(child<QTableView>(window, "SgInExclusion")->model()->rowCount(), 1);
}

void WindowTest::handlersActOnTheControls() {
  Workplace place;
  MainWindow window;
  auto* crop = child<QRadioButton>(window, "RbCropPeaks");
  auto* lowPass = child<QCheckBox>(window, "CBLowPass");
  auto* lowPassMz = child<QLineEdit>(window, "ELowPass");

  // "Keep all peaks" disables the low-pass check box and its m/z box.
  child<QRadioButton>(window, "RbAllPeaks")->click();
  QVERIFY(!lowPass->isEnabled() && !lowPassMz->isEnabled());
  // The edit's handler selects "Keep most intense" on any change and enables the low-pass controls
  // again.
  QTest::keyClicks(child<QLineEdit>(window, "EMaxPeaks"), "0");  // any change: "Keep most intense"
  QVERIFY(crop->isChecked());
  QVERIFY(!child<QRadioButton>(window, "RbAllPeaks")->isChecked());
  QVERIFY(lowPass->isEnabled() && lowPassMz->isEnabled());

  auto* noScanFiltering = child<QCheckBox>(window, "CbNoScanFiltering");
  auto* group = qobject_cast<QGroupBox*>(noScanFiltering->parentWidget());
  QCOMPARE(group->title(), QStringLiteral("Scan level limiter"));
  // Unticking and ticking "NO filtering on scan-level" switches the group between these two
  // heights, hiding and then showing its controls.
  QCOMPARE(group->height(), 338);
  noScanFiltering->click();
  QCOMPARE(group->height(), 40);
  QVERIFY(!child<QCheckBox>(window, "CbZ1")->isVisibleTo(group));
  noScanFiltering->click();
  QCOMPARE(group->height(), 338);
  QVERIFY(child<QCheckBox>(window, "CbZ1")->isVisibleTo(group));
}

void WindowTest::chosenFilesPassTheDialogCheck() {
  Workplace place;
  MainWindow window;
  auto* mgx = child<QRadioButton>(window, "RbMGX");
  // An .mgf file leaves the .MGF output choice as it is.
  window.addChosenFiles({place.dir().path().c_str() + QStringLiteral("/b.mgf")});
  QVERIFY(!mgx->isChecked());
  // A.MGX matches case-insensitively and switches the output to .MGX. The .mzXML file is refused
  // with the error logged below, so the list holds two files, b.mgf then a.MGX.
  window.addChosenFiles({place.dir().path().c_str() + QStringLiteral("/a.MGX"),
                         place.dir().path().c_str() + QStringLiteral("/c.mzXML")});
  QVERIFY(mgx->isChecked());
  auto* list = child<QListWidget>(window, "ListBoxFormat");
  QCOMPARE(list->count(), 2);
  QCOMPARE(list->item(1)->text(), QString::fromStdString(place.file("a.MGX")));
  QCOMPARE(logOf(window).back(), QString::fromStdString("Error: file: " + place.file("c.mzXML") +
                                                        " is of filetype: .mzxml; which is not "
                                                        "supported"));

  // Clearing the file selection also empties the log.
  click(window, "Button6");  // "Clear file selection"
  QCOMPARE(list->count(), 0);
  QVERIFY(logOf(window).isEmpty());
}

// The window runs in one workplace and the command line in another with the same inputs; the
// outputs, the logs without times and folders, and the dialog texts must all match.
void WindowTest::filterRunMatchesTheCommandLine() {
  // The window in one folder, the command line in another, the same files and options.
  std::vector<std::string> outputs;
  std::vector<std::string> windowLog;
  QStringList windowMessages;
  std::string windowFolder;
  {
    Workplace place;
    writeMgfFiles(place);
    copyExampleList(place);
    windowFolder = place.dir().path().string();
    MainWindow window;
    window.show();
    DialogAnswerer answerer;
    addFiles(window, place, kMgfFiles);
    // Three backspaces erase the default "125" before "50" is typed. Typing also selects "Keep
    // most intense", which is why the command line sets RbCropPeaks=1 next to EMaxPeaks=50.
    QTest::keyClicks(child<QLineEdit>(window, "EMaxPeaks"), "\b\b\b50");
    child<QRadioButton>(window, "RbSExclusionAny")->click();
    child<QLineEdit>(window, "EScanExclusionCutoff")->setText("1000");
    // Tick "Selected" of the first entry (371.1012, a rejector) as a user does.
    auto* grid = child<QTableView>(window, "SgInExclusion");
    // Space on the current cell of the "Selected" column ticks it; the command line does the same
    // for row 0 with --tick 0.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(grid->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QVERIFY(runToEnd(window, "BStart"));
    QVERIFY(child<QPushButton>(window, "BStart")->isEnabled());
    QCOMPARE(child<QLabel>(window, "Lprogress")->text(), QStringLiteral("3 / 3"));
    // The "50_" prefix comes from the maximum of 50 peaks per scan; each output keeps its input
    // name and adds ".MGF".
    for (const std::string& name : kMgfFiles)
      outputs.push_back(test::readFile(place.file("50_" + name + ".MGF")));
    test::RecordingHost recorded;
    recorded.lines = lines(logOf(window));
    // logWithoutTime takes the folder to remove as well as the times, so logs from two different
    // folders can be compared.
    windowLog = recorded.logWithoutTime(windowFolder);
    windowMessages = answerer.messages;
  }
  Workplace place;
  writeMgfFiles(place);
  copyExampleList(place);
  std::vector<std::string> words = {"filter", "--quiet",
                                    "--log",  "run.log",
                                    "--set",  "EMaxPeaks=50",
                                    "--set",  "RbCropPeaks=1",
                                    "--set",  "RbSExclusionAny=1",
                                    "--set",  "EScanExclusionCutoff=1000",
                                    "--tick", "0"};
  words.insert(words.end(), kMgfFiles.begin(), kMgfFiles.end());
  // --quiet keeps dialog texts out of the terminal; the log file still records them with a
  // "[message] " prefix.
  QCOMPARE(runSilently(words), 0);
  for (size_t i = 0; i < kMgfFiles.size(); ++i) {
    QVERIFY2(test::readFile(place.file("50_" + kMgfFiles[i] + ".MGF")) == outputs[i],
             kMgfFiles[i].c_str());
  }
  test::RecordingHost recorded;
  std::ifstream logFile("run.log");
  QStringList messages;
  for (std::string line; std::getline(logFile, line);) {
    // "[message] " is 10 characters, hence substr(10); every other line is a log line.
    if (line.rfind("[message] ", 0) == 0) {
      messages << QString::fromStdString(line.substr(10));
    } else {
      recorded.lines.push_back(line);
    }
  }
  QCOMPARE(recorded.logWithoutTime(place.dir().path().string()), windowLog);
  QCOMPARE(messages, windowMessages);
  // The only dialog of a good run is the final "formatting done!".
  QCOMPARE(windowMessages, QStringList{"formatting done!"});
}

void WindowTest::abortStopsBetweenFiles() {
  Workplace place;
  writeMgfFiles(place);
  // a.mgf is rewritten with 3000 scans so the first file is still running when "ABORT" is pressed.
  place.dir().write(kMgfFiles[0], generatedMgf(3000, 5));  // long enough to abort during it
  MainWindow window;
  DialogAnswerer answerer;
  addFiles(window, place, kMgfFiles);
  // One file at a time: with more, the files already started when "ABORT" is pressed
  // are finished.
  child<QSpinBox>(window, "SpinJobs")->setValue(1);
  // Made before "Start filtering" is clicked so the end of the job cannot be missed.
  QSignalSpy finished(&window, &MainWindow::jobFinished);
  // What changes the files, the list or the options is locked while the run goes on.
  const char* const locked[] = {"BStart",      "Button1",     "Button6",         "Button8",
                                "BFileRepair", "BPersistent", "AdvGlassButton4", "Button4",
                                "RbMGX",       "EMaxPeaks",   "RbSExclusionAny", "SgInExclusion"};
  const char* const live[] = {"Button3", "Button9", "BeditInclusion"};
  // Clicking runs the start handler at once: the controls are locked and "ABORT" is enabled before
  // the next check.
  click(window, "BStart");
  QVERIFY(child<QPushButton>(window, "Babort")->isEnabled());
  click(window, "Babort");
  // A second press is not possible: "ABORT" is disabled once pressed.
  QVERIFY(!child<QPushButton>(window, "Babort")->isEnabled());
  // The run cannot end before the event loop runs again: the controls are still locked.
  for (const char* name : locked) QVERIFY2(!child<QWidget>(window, name)->isEnabled(), name);
  for (const char* name : live) QVERIFY2(child<QWidget>(window, name)->isEnabled(), name);
  // After the aborted run every locked control is enabled again, "ABORT" included.
  QVERIFY(finished.wait(kJobTimeoutMs));
  for (const char* name : locked) QVERIFY2(child<QWidget>(window, name)->isEnabled(), name);
  QVERIFY(logOf(window).contains("Aborting conversion per request"));
  QCOMPARE(logOf(window).back(), QStringLiteral("ALL DONE!"));
  // The "Dynamic_" prefix comes from the default dynamic cutoff; neither of the later files got an
  // output.
  QVERIFY(!fs::exists(place.file("Dynamic_" + kMgfFiles[1] + ".MGF")));
  QVERIFY(!fs::exists(place.file("Dynamic_" + kMgfFiles[2] + ".MGF")));
  QVERIFY(child<QPushButton>(window, "BStart")->isEnabled());
  QVERIFY(child<QPushButton>(window, "Babort")->isEnabled());
  // The answerer saw no box at all, so the abort ends the run silently.
  QVERIFY(answerer.messages.isEmpty());  // no "formatting done!" after an abort
}

void WindowTest::anErrorShowsAndTheWindowGoesOn() {
  Workplace place;
  place.dir().write("good.mgf", generatedMgf(10, 1));
  const std::string broken = place.dir().write(
      "broken.mgf", "BEGIN IONS\r\nCHARGE=2+\r\nPEPMASS=5x0\r\n100 5\r\nEND IONS\r\n");
  MainWindow window;
  DialogAnswerer answerer;
  addFiles(window, place, {"good.mgf", "broken.mgf"});
  QVERIFY(runToEnd(window, "BStart"));
  QCOMPARE(answerer.messages.size(), 1);
  QVERIFY2(answerer.messages[0].startsWith(QString::fromStdString(broken + ":3")),
           qPrintable(answerer.messages[0]));
  // good.mgf is listed first, so its output was already written before broken.mgf failed.
  QVERIFY(fs::exists(place.file("Dynamic_good.mgf.MGF")));  // written before the error
  QVERIFY(child<QPushButton>(window, "BStart")->isEnabled());
  QVERIFY(child<QPushButton>(window, "Button6")->isEnabled());
  // The error leaves the window ready: the same two files run again to the end.
  QVERIFY(runToEnd(window, "BStart"));  // and it runs again
}

void WindowTest::cellSelectionReachesTheRun() {
  // The run marks the entries of the selected rows; "Profile to exclusion list :"
  // then shows them ticked.
  Workplace place;
  place.dir().write("a.mgf", generatedMgf(30, 3));
  copyExampleList(place);
  MainWindow window;
  DialogAnswerer answerer;
  addFiles(window, place, {"a.mgf"});
  auto* grid = child<QTableView>(window, "SgInExclusion");
  // Rows are counted from the grid after the example list has loaded, less two; the test needs at
  // least three entries.
  const int entries = grid->model()->rowCount() - 2;
  QVERIFY(entries >= 3);
  // The selection covers rows 1 and 2 across the Group, Peaktype and Mass columns without touching
  // "Selected"; the run turns it into marks on those entries.
  grid->selectionModel()->select(
      QItemSelection(grid->model()->index(1, 2), grid->model()->index(2, 4)),
      QItemSelectionModel::ClearAndSelect);
  QVERIFY(runToEnd(window, "BStart"));
  QVERIFY(runToEnd(window, "BPersistent"));
  click(window, "AdvGlassButton4");
  for (int row = 0; row < entries; ++row) {
    const bool ticked =
        grid->model()->index(row, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Only the entries of the two selected rows come back ticked.
    QCOMPARE(ticked, row == 1 || row == 2);
  }
}

void WindowTest::noiseProfileFillsTheChartAndTheList() {
  Workplace place;
  writeMgfFiles(place);
  MainWindow window;
  DialogAnswerer answerer;
  // With no file listed the button only shows the hint; the job still ends, so runToEnd returns.
  QVERIFY(runToEnd(window, "BPersistent"));
  QCOMPARE(answerer.messages, QStringList{"Hint: You have not selected any MGF files."});

  addFiles(window, place, kMgfFiles);
  // A cutoff of 20 keeps 20 + 1 = 21 bins, so the chart has 21 bars. A minimum of 0 % lets every
  // kept bin but the last pass into the list, giving the 20 rows below.
  child<QLineEdit>(window, "EPersistentCutoff")->setText("20");
  child<QLineEdit>(window, "EPersistentPercentage")->setText("0");
  QVERIFY(runToEnd(window, "BPersistent"));
  auto* chart = child<app::NoiseChart>(window, "ChartPersistent");
  QCOMPARE(chart->barCount(), 21);
  QCOMPARE(logOf(window).back(), QStringLiteral("Noise profile created"));

  click(window, "AdvGlassButton4");
  auto* grid = child<QTableView>(window, "SgInExclusion");
  QCOMPARE(grid->model()->rowCount(), 20);  // every kept bin but the last, no empty rows
  // Each row added from the profile has the peak type "NOISE" and is ticked.
  QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("NOISE"));
  QCOMPARE(grid->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

  // Clearing the file selection also empties the chart and the peak list.
  click(window, "Button6");
  QCOMPARE(chart->barCount(), 0);
  // The empty chart's axes tick at whole numbers, each label its own.
  for (QAbstractAxis* axis : chart->chart()->axes()) {
    auto* values = qobject_cast<QValueAxis*>(axis);
    // The step between ticks is (max - min) / (tickCount - 1); for example an axis from 0 to 5
    // with 6 ticks steps by 1, a whole number of at least 1.
    const double step = (values->max() - values->min()) / (values->tickCount() - 1);
    QCOMPARE(step, std::round(step));
    QVERIFY(step >= 1);
  }
  QCOMPARE(grid->model()->rowCount(), 1);
}

void WindowTest::repairAsksForEachName() {
  Workplace place;
  writeMgfFiles(place);
  MainWindow window;
  DialogAnswerer answerer;
  // The first save dialog gets the name "fixed", and the repaired file is written as fixed.MGF.
  // saveNames is then empty, so the second dialog is rejected.
  answerer.saveNames = {QString::fromStdString(place.file("fixed"))};  // then: cancelled
  addFiles(window, place, {"a.mgf", "b.mgf"});
  QVERIFY(runToEnd(window, "BFileRepair"));
  QVERIFY(fs::exists(place.file("fixed.MGF")));
  // The three inputs and the one repaired file: the cancelled dialog wrote nothing.
  QCOMPARE(std::distance(fs::directory_iterator(place.dir().path()), fs::directory_iterator()), 4);
  QCOMPARE(logOf(window).back(),
           QStringLiteral("Status: All files checked and attempted repaired"));
}

void WindowTest::converterWindowConvertsAndHandlesKeys() {
  Workplace place;
  place.dir().write("run.mzXML", smallMzxml());
  MainWindow window;
  DialogAnswerer answerer;
  app::ConverterWindow& converter = window.converterWindow();
  // "MZXML -> MGF/MGX" on the main window only shows the converter; convertFiles starts the
  // conversion.
  click(window, "Button3");
  QVERIFY(converter.isVisible());
  QSignalSpy finished(&converter, &app::ConverterWindow::batchFinished);
  converter.convertFiles({QString::fromStdString(place.file("run.mzXML"))});
  QVERIFY(finished.wait(kJobTimeoutMs));
  QCOMPARE(answerer.messages, QStringList{"All done !"});
  // The converter appends ".MGX" to the whole input name.
  QVERIFY(fs::file_size(place.file("run.mzXML.MGX")) > 0);
  QCOMPARE(logOf(converter, "Memo1").back(), QStringLiteral("All done"));

  // The converted file filters like any MGX file.
  answerer.messages.clear();
  addFiles(window, place, {"run.mzXML.MGX"});
  QVERIFY(runToEnd(window, "BStart"));
  QCOMPARE(answerer.messages, QStringList{"formatting done!"});
  // Filtering adds the "Dynamic_" prefix and another ".MGX" to that name.
  QVERIFY(fs::exists(place.file("Dynamic_run.mzXML.MGX.MGX")));

  // The log's length before the key presses, so mid(before) takes only the lines they add.
  const qsizetype before = logOf(converter, "Memo1").size();
  QTest::keyClick(&converter, Qt::Key_A);
  QTest::keyClick(&converter, Qt::Key_Left);
  const QStringList log = logOf(converter, "Memo1");
  QCOMPARE(log.mid(before),
           (QStringList{"Current series is: 0", "Key left", "Current series is: 0"}));

  answerer.messages.clear();
  click(converter, "Button3");
  QCOMPARE(answerer.messages, QStringList{"Notes copied to clipboard"});
  // The converter's own "Button3" copies its whole log, joined with newlines, to the clipboard.
  QCOMPARE(QApplication::clipboard()->text(), log.join('\n'));
}

void WindowTest::editorOpensAndSaves() {
  Workplace place;
  MainWindow window;
  DialogAnswerer answerer;
  app::EditorWindow& editor = window.editorWindow();
  auto* memo = child<QPlainTextEdit>(editor, "Memo1");
  click(window, "BeditInclusion");
  QVERIFY(editor.isVisible());
  // Opening the editor with no Inclusionlist.txt in the folder shows "File not found.".
  QCOMPARE(answerer.messages, QStringList{"File not found."});
  // With no file opened, saving must show some other box than "Changes saved".
  editor.Savefile1Click();  // nothing opened yet: an error, no "Changes saved"
  QCOMPARE(answerer.messages.size(), 2);
  QVERIFY(answerer.messages[1] != QStringLiteral("Changes saved"));

  place.dir().write("Inclusionlist.txt", "500.5\tone\r\n600\ttwo\r\n");
  answerer.messages.clear();
  click(window, "BeditInclusion");
  // The CRLF lines of the file show with plain newlines in the memo.
  QCOMPARE(memo->toPlainText(), QStringLiteral("500.5\tone\n600\ttwo"));
  QCOMPARE(editor.windowTitle(), QStringLiteral("Current file: Inclusionlist.txt"));
  memo->moveCursor(QTextCursor::End);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "700");
  // In this memo Tab inserts a tab character instead of moving focus.
  QTest::keyClick(memo, Qt::Key_Tab);  // types a TAB
  QTest::keyClicks(memo, "three");
  editor.Savefile1Click();
  QCOMPARE(answerer.messages, QStringList{"Changes saved"});
  // Saving writes every line back with CRLF, a final line end included.
  QCOMPARE(test::readFile(place.file("Inclusionlist.txt")),
           std::string("500.5\tone\r\n600\ttwo\r\n700\tthree\r\n"));
}

void WindowTest::memoryGaugeIsRoundedAndFull() {
  struct Case {
    uint64_t workingSet, total;
    int position;
  };
  // The position is the working set as a rounded percentage of total. 512 of 1024 gives 50. Halves
  // go to the even neighbour: 1 of 200 (0.5 %) gives 0 and 3 of 200 (1.5 %) gives 2. A total of 0
  // gives 100, and so does a working set at or above about the total.
  const Case cases[] = {{0, 0, 100},  {512, 1024, 50}, {1, 200, 0},       {3, 200, 2},
                        {5, 1000, 0}, {6, 1000, 1},    {4096, 1024, 100}, {1023, 1024, 100}};
  for (const Case& c : cases) {
    QCOMPARE(app::memoryGaugePosition(c.workingSet, c.total), c.position);
  }
  // Read from the running machine: the test's working set must be above 0 and below the total.
  const app::MemoryUse use = app::readMemoryUse();
  QVERIFY(use.workingSetMiB > 0 && use.totalMiB > use.workingSetMiB);
}

// Not a check: with ORBENAL_SCREENSHOTS set to a folder, runs the real files through
// every tab and saves a picture of each there (scripts/screenshots.sh).
void WindowTest::tourForScreenshots() {
  const QByteArray folder = qgetenv("ORBENAL_SCREENSHOTS");
  // QSKIP ends the test as skipped, so a normal run passes without the variable.
  if (folder.isEmpty()) QSKIP("ORBENAL_SCREENSHOTS names no folder");
  const fs::path out = fs::absolute(folder.toStdString());
  fs::create_directories(out);
  // Processing events first lets pending layout and paint work finish before the widget is
  // grabbed; a failed save fails the test.
  const auto save = [&out](QWidget& widget, const char* name) {
    QApplication::processEvents();
    QVERIFY(widget.grab().save(QString::fromStdString((out / name).string())));
  };
  const std::vector<std::string> realMgf = {"small.mgf", "pesticides.mgf",
                                            "sample_preprocessed_spectra.mgf"};
  // The real data files are optional; without them the tour is skipped, not failed.
  if (test::realDataDir().empty()) QSKIP("the real data files are not there");
  Workplace place;
  for (const std::string& name : realMgf) {
    fs::copy_file(test::realDataDir() / name, place.dir().path() / name);
  }
  fs::copy_file(test::realDataDir() / "MzXMLFile_1.mzXML", place.dir().path() / "run.mzXML");
  copyExampleList(place);
  MainWindow window;
  DialogAnswerer answerer;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto* tabs = window.findChild<QTabWidget*>();

  addFiles(window, place, realMgf);
  // As in the filter run, the default 125 is replaced by 50 peaks per scan.
  QTest::keyClicks(child<QLineEdit>(window, "EMaxPeaks"), "\b\b\b50");
  QVERIFY(runToEnd(window, "BStart"));
  save(window, "basic-conversion.png");
  tabs->setCurrentIndex(1);
  save(window, "limiter.png");

  child<QLineEdit>(window, "EPersistentCutoff")->setText("40");
  child<QLineEdit>(window, "EPersistentPercentage")->setText("10");
  QVERIFY(runToEnd(window, "BPersistent"));
  tabs->setCurrentIndex(3);
  save(window, "noise-filter.png");
  click(window, "AdvGlassButton4");
  tabs->setCurrentIndex(2);
  save(window, "peak-inclusion-exclusion.png");

  app::ConverterWindow& converter = window.converterWindow();
  click(window, "Button3");
  QSignalSpy converted(&converter, &app::ConverterWindow::batchFinished);
  converter.convertFiles({QString::fromStdString(place.file("run.mzXML"))});
  QVERIFY(converted.wait(kJobTimeoutMs));
  save(converter, "converter.png");

  // The editor opens Inclusionlist.txt, so it is given the example list's text to show.
  place.dir().write("Inclusionlist.txt", test::readFile(place.file("InExclusionList.txt")));
  click(window, "BeditInclusion");
  save(window.editorWindow(), "editor.png");
  window.menuBar()->actions().front()->trigger();
  save(window.aboutWindow(), "about.png");
}

int main(int argc, char** argv) {
  // The QApplication must exist before any widget is made in the test slots.
  QApplication application(argc, argv);
  WindowTest test;
  // qExec runs the test slots with the command-line arguments and returns non-zero when any check
  // failed.
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
