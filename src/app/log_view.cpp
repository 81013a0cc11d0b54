#include "app/log_view.h"

#include <QScrollBar>

namespace orbenal::app {

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);  // an undo stack would hold every batch a second time
}

void LogView::appendLines(const std::vector<std::string>& lines) {
  QString batch;
  size_t size = lines.size();
  for (const std::string& line : lines) size += line.size();
  batch.reserve(static_cast<qsizetype>(size));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) batch += QLatin1Char('\n');
    batch += QLatin1String(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
  }
  // Follow the end unless the user scrolled up to read.
  QScrollBar* scrollBar = verticalScrollBar();
  const bool following = scrollBar->value() == scrollBar->maximum();
  appendPlainText(batch);
  if (!following) return;
  moveCursor(QTextCursor::End);
  ensureCursorVisible();  // lays the end out, where the scroll bar's maximum may lag
}

QStringList LogView::lines() const {
  if (document()->isEmpty()) return {};
  return toPlainText().split(QLatin1Char('\n'));
}

void LogView::copyAll() {
  selectAll();
  copy();
}

}  // namespace orbenal::app
