#include "app/application.h"

#include <QApplication>
#include <QLocale>
#include <clocale>

#include "app/main_window.h"

namespace orbenal::app {

int runWindow(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orbenal MGF Filter"));
  // Numbers are read and written with a point whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  MainWindow window;
  window.show();
  return QApplication::exec();
}

}  // namespace orbenal::app
