/*
 * Moves the inclusion list between its file and the editor's lines. Savefile1Click writes back to
 * the name that EditInclusionlist records, so a save succeeds only after a successful open.
 */
#include "lists/editor.h"

#include <filesystem>

#include "core/error.h"
#include "core/output_file.h"
#include "core/text.h"

namespace orbenal::lists {

void EditInclusionlist(EditorState& editor, Host& host) {
  std::error_code error;
  // With an error_code, exists returns false when the check itself fails, so that case also shows
  // the message and leaves the lines untouched.
  if (!std::filesystem::exists(kEditorFileName, error)) return host.messageBox("File not found.");
  const std::string text = core::readTextFile(kEditorFileName);
  editor.lines.clear();
  for (const auto& [number, line] : core::Lines(text)) editor.lines.emplace_back(line);
  editor.EditorFileName = kEditorFileName;
  editor.caption = std::string("Current file: ") + kEditorFileName;
}

void Savefile1Click(const EditorState& editor, Host& host) {
  if (editor.EditorFileName.empty()) {
    throw Error("Cannot create file: no file is open in the editor");
  }
  core::writeLinesFile(editor.EditorFileName, editor.lines);
  host.messageBox("Changes saved");
}

}  // namespace orbenal::lists
