#pragma once

#include <string>
#include <vector>

#include "core/host.h"

namespace orbenal::lists {

// One entry of the peak inclusion/exclusion list.
struct Tpeaklist {
  bool Selected = false;
  float Peak = 0;
  std::string Annotation;
  bool KeepPeak = false;    // includer
  bool RemovePeak = false;  // rejector
  std::string Group;
};

// One row of the list's grid below its header. Only "#" and "Selected" are read back;
// "#" links the row to its entry, whatever the row's position.
struct GridRow {
  std::string number;  // "#": the entry's index, empty in the empty rows
  bool hasBoxes = false;
  bool selected = false;
  std::string group;
  std::string peaktype;
  std::string mass;
  bool includer = false;
  bool rejector = false;
};

// The list and the grid model the window shows. Grid rows are numbered as in the grid:
// row 0 is the header, Grid[0] is row 1. The cell selection spans grid rows
// selectionTop to selectionBottom (by default the focused cell's row, row 1).
struct PeakListState {
  std::vector<Tpeaklist> PeakList;
  std::vector<GridRow> Grid{GridRow{}};
  int selectionTop = 1;
  int selectionBottom = 1;
};

inline const char* const kInExclusionListName = "InExclusionList.txt";

// Empties the grid to one empty row, then reads the list file (a name relative to the
// current folder, or an absolute path) and shows it. Logs "Error: file not found: " +
// name when it is missing, else "Now: Reading file " + folder + "/" + name. A line that
// does not read throws an Error naming file and line; the entries before it stay and
// the grid stays empty.
void ReadInExclusionlist(PeakListState& state, const std::string& name, Host& host);

// Builds PeakList entries from the list file's text, appending them.
void parsePeakList(std::vector<Tpeaklist>& list, std::string_view text, const std::string& path);

// One row per entry ("Selected" ticked from the entry when ticksFromSelected), then
// emptyRows empty rows (two after reading the file, none after a noise profile).
void fillGrid(PeakListState& state, bool ticksFromSelected, int emptyRows);

// The entries as list file lines that read back to the same entries (ticks aside).
std::vector<std::string> formatPeakList(const std::vector<Tpeaklist>& list);

// The grid cut to its header and one empty row; the list stays.
void clearGrid(PeakListState& state);

// "A" and "N": every entry and every row's "Selected" box ticked or cleared.
void Button4Click(PeakListState& state);
void Button5Click(PeakListState& state);

}  // namespace orbenal::lists
