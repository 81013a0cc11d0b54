#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace orbenal::app {

// A window's log: whole lines appended in batches (Latin-1, as every text of the
// system), so that a run that logs millions of lines costs one insertion per batch.
class LogView final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogView(QWidget* parent = nullptr);

  void appendLines(const std::vector<std::string>& lines);
  // The log's text, one entry per line.
  QStringList lines() const;
  // Selects the whole text and copies it to the clipboard.
  void copyAll();
};

}  // namespace orbenal::app
