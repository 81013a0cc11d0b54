/*
 * Builds a short plain-text note about the program, headed by the build version, in a read-only
 * text browser that fills a window of 420 by 300 pixels. showOver then centres that window on the
 * main window's frame and brings it to the front.
 */
#include "app/about_window.h"

#include <QTextBrowser>
#include <QVBoxLayout>

#include "build_info.h"

namespace orbenal::app {

AboutWindow::AboutWindow() {
  setWindowTitle(QStringLiteral("About Orbenal filter"));
  // The browser has no parent yet; adding it to the layout below reparents it to this window,
  // which then deletes it.
  auto* text = new QTextBrowser;
  text->setPlainText(
      QStringLiteral("Orbenal MGF Filter %1\n\n").arg(QLatin1String(kBuildVersion)) +
      QStringLiteral(
          "Orbenal MGF Filter cleans up tandem mass-spectrometry peak lists before a "
          "search engine reads them.\n\n"
          "It reads MGF files and their MGX extension, accepts or rejects scans by charge, "
          "precursor mass and intensity, base peak, peak count and average intensity, keeps "
          "the most intense peaks of each scan, applies a ticked inclusion/exclusion list of "
          "m/z values, and writes MGF or MGX next to the inputs.\n\n"
          "It also profiles the noise peaks that persist across files and turns them into "
          "exclusion entries, repairs and merges files, and converts mzXML and mzML into MGX.\n\n"
          "The same engine runs from the command line: orbenal filter, profile, convert, "
          "repair and merge."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  resize(420, 300);
}

void AboutWindow::showOver(const QWidget& mainWindow) {
  // frameGeometry includes the main window's title bar and border. Subtracting this window's own
  // centre puts the two centres together: with the frame centred at (500,400) and this window at
  // 420 by 300, rect().center() is (209,149), so the top-left lands at (291,251).
  const QRect over = mainWindow.frameGeometry();
  move(over.center() - rect().center());
  // raise after show brings an already open window back on top; the window stays non-modal, so the
  // main window keeps working.
  show();
  raise();
}

}  // namespace orbenal::app
