#pragma once

#include <string>
#include <vector>

#include "core/host.h"

namespace orbenal::lists {

inline const char* const kEditorFileName = "Inclusionlist.txt";

// The list editor's text and the file it was opened from.
struct EditorState {
  std::vector<std::string> lines;
  std::string EditorFileName;  // empty until a file was opened
  std::string caption = "Editor";
};

// "E": opens "Inclusionlist.txt" of the current folder in the editor, or shows
// "File not found." and leaves the editor as it was.
void EditInclusionlist(EditorState& editor, Host& host);

// "Save": writes the editor's lines to the file it was opened from and shows "Changes
// saved". Throws an Error when no file was opened or the file cannot be written.
void Savefile1Click(const EditorState& editor, Host& host);

}  // namespace orbenal::lists
