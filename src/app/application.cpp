#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/main_window.h"

namespace orbenal::app {
namespace {

// Qt's messages while it connects to the display; a failure there is fatal in Qt.
QStringList startupMessages;

// A window system that cannot be reached ends the program with one line and status 1,
// instead of Qt's several lines and an abort.
void startupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    startupMessages << message;
    return;
  }
  QString why = QStringLiteral("no window system could be reached");
  for (const QString& line : startupMessages) {
    if (line.contains(QStringLiteral("could not connect to display"))) why = line.trimmed();
  }
  std::fprintf(stderr, "orbenal-gui: cannot open the window: %s\n", qPrintable(why));
  std::_Exit(1);
}

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int runWindow(int argc, char** argv) {
  if (!hasDisplay()) {
    std::fputs(
        "orbenal-gui: cannot open the window: no display (DISPLAY and WAYLAND_DISPLAY are "
        "not set); run it under xvfb-run, or use the command line orbenal\n",
        stderr);
    return 1;
  }
  const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(previous);
  for (const QString& message : std::exchange(startupMessages, {})) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
  QApplication::setApplicationName(QStringLiteral("Orbenal MGF Filter"));
  QApplication::setDesktopFileName(QStringLiteral("orbenal-gui"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orbenal")));
  // Numbers are read and written with a point whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  MainWindow window;
  window.show();
  return QApplication::exec();
}

}  // namespace orbenal::app
