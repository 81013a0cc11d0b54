/*
 * Shows the inclusion list editor, a single text box whose contents move to and from an
 * EditorState as Latin-1 lines. Both actions first copy the box into editor_.lines, then call the
 * list function on the GUI thread through a JobRunner that has no log, bar or counter. Opening
 * also writes the resulting lines and caption back to the window.
 */
#include "app/editor_window.h"

#include <QMenuBar>
#include <QPlainTextEdit>

namespace orbenal::app {

namespace {

std::vector<std::string> linesOf(const QPlainTextEdit& memo) {
  std::vector<std::string> lines;
  const QString text = memo.toPlainText();
  // An empty box yields no lines, where split would give one empty line.
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // toLatin1 replaces characters that Latin-1 cannot hold.
    lines.push_back(line.toLatin1().toStdString());
  }
  return lines;
}

}  // namespace

EditorWindow::EditorWindow()
    : Memo1_(new QPlainTextEdit), runner_(*this, nullptr, nullptr, nullptr) {
  setObjectName(QStringLiteral("TFormEditor"));
  Memo1_->setObjectName(QStringLiteral("Memo1"));
  Memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1_->setTabChangesFocus(false);  // TAB types a TAB: list files are TAB-separated
  setCentralWidget(Memo1_);
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("File1"));
  QAction* save = file->addAction(QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("Savefile1"));
  connect(save, &QAction::triggered, this, &EditorWindow::Savefile1Click);
  // The title comes from editor_.caption before any list is read, and again after each open.
  setWindowTitle(QString::fromLatin1(editor_.caption));
  resize(643, 304 + menuBar()->sizeHint().height());
}

void EditorWindow::EditInclusionlist() {
  editor_.lines = linesOf(*Memo1_);  // kept as they are when the file is not found
  runner_.runHere([this](Host& host) { lists::EditInclusionlist(editor_, host); });
  QStringList lines;
  for (const std::string& line : editor_.lines) lines << QString::fromLatin1(line);
  Memo1_->setPlainText(lines.join(QLatin1Char('\n')));
  setWindowTitle(QString::fromLatin1(editor_.caption));
}

void EditorWindow::Savefile1Click() {
  editor_.lines = linesOf(*Memo1_);
  runner_.runHere([this](Host& host) { lists::Savefile1Click(editor_, host); });
}

}  // namespace orbenal::app
