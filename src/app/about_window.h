#pragma once

#include <QWidget>

namespace orbenal::app {

// A short note on the program, shown over the centre of the main window, not modal.
class AboutWindow final : public QWidget {
  Q_OBJECT

 public:
  AboutWindow();
  void showOver(const QWidget& mainWindow);
};

}  // namespace orbenal::app
