#pragma once

#include <QMainWindow>

#include "app/job_runner.h"
#include "lists/editor.h"

class QPlainTextEdit;

namespace orbenal::app {

// The list editor: one text box and "File" > "Save".
class EditorWindow final : public QMainWindow {
  Q_OBJECT

 public:
  EditorWindow();

  // "E": opens "Inclusionlist.txt" of the current folder, or says it is not found.
  void EditInclusionlist();
  void Savefile1Click();

 private:
  QPlainTextEdit* Memo1_;
  lists::EditorState editor_;
  JobRunner runner_;
};

}  // namespace orbenal::app
