/*
 * Reads the inclusion/exclusion list file into Tpeaklist entries, shows them as grid rows and
 * writes them back as text. parsePeakList carries the current group and include/exclude flags from
 * line to line, so each entry takes the tags of the block it sits in. formatPeakList writes those
 * tags again wherever group or flags change, and fillGrid puts each entry's index in its row's "#"
 * cell. ReadInExclusionlist calls clearGrid, then parsePeakList, then fillGrid.
 */
#include "lists/peak_list.h"

#include <filesystem>

#include "core/error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace orbenal::lists {

void parsePeakList(std::vector<Tpeaklist>& list, std::string_view text, const std::string& path) {
  std::string group;
  bool includer = false;
  bool rejector = false;
  for (const auto& [number, line] : core::Lines(text)) {
    const std::vector<std::string_view> fields = core::SplitOnTab(line);
    if (fields.empty()) continue;
    const std::string_view first = fields[0];
    const bool comment = first.find('#') != std::string_view::npos;
    // This test comes before the comment test, so a line holding both "</GROUP>" and '#' still
    // ends the block. It clears both flags but keeps the group name until the next "<GROUP>" line.
    if (first.find("</GROUP>") != std::string_view::npos) {
      includer = false;
      rejector = false;
    } else if (comment) {
    } else if (first.find("<INCLUDE>") != std::string_view::npos) {
      // The flags stay set until "</GROUP>", so "<INCLUDE>" followed by "<EXCLUDE>" gives the
      // entries after them both flags.
      includer = true;
    } else if (first.find("<EXCLUDE>") != std::string_view::npos) {
      rejector = true;
    } else if (first.find("<GROUP>") != std::string_view::npos) {
      // Takes up to 20 characters after the field's seventh. For example, "<GROUP>Ions" gives
      // "Ions", and a bare "<GROUP>" resets the name to empty.
      group = first.size() > 7 ? std::string(first.substr(7, 20)) : std::string();
    } else {
      try {
        Tpeaklist entry;
        entry.Peak = core::strictSingle(first);
        // A mass with no annotation field is an error, not an entry.
        if (fields.size() < 2) throw indexError(1);
        entry.Annotation = fields[1];
        entry.Group = group;
        entry.KeepPeak = includer;
        entry.RemovePeak = rejector;
        list.push_back(std::move(entry));
      } catch (const Error& e) {
        // Adds the file and line number to the message; entries pushed from earlier lines stay in
        // the list.
        throw Error(e.message(), SourcePlace{path, number});
      }
    }
  }
}

void clearGrid(PeakListState& state) { state.Grid.assign(1, GridRow{}); }

void fillGrid(PeakListState& state, bool ticksFromSelected, int emptyRows) {
  state.Grid.clear();
  // The extra two make room for the empty rows that a file read appends.
  state.Grid.reserve(state.PeakList.size() + 2);
  for (size_t i = 0; i < state.PeakList.size(); ++i) {
    const Tpeaklist& entry = state.PeakList[i];
    GridRow row;
    row.number = std::to_string(i);
    row.hasBoxes = true;
    row.selected = ticksFromSelected && entry.Selected;
    row.group = entry.Group;
    row.peaktype = entry.Annotation;
    row.mass = core::patternText(entry.Peak, 4);
    row.includer = entry.KeepPeak;
    row.rejector = entry.RemovePeak;
    state.Grid.push_back(std::move(row));
  }
  // Empty rows have no "#" and no boxes, so entryOfRow skips them and Button4Click leaves them
  // unticked.
  state.Grid.resize(state.Grid.size() + static_cast<size_t>(emptyRows));
}

std::vector<std::string> formatPeakList(const std::vector<Tpeaklist>& list) {
  std::vector<std::string> lines;
  const Tpeaklist* previous = nullptr;
  for (const Tpeaklist& entry : list) {
    // Neighbours with the same group and flags share one block. For example, A(g1, keep), B(g1,
    // keep), C(g1, remove) gives "<GROUP>g1", "<INCLUDE>", A, B, "</GROUP>", "<GROUP>g1",
    // "<EXCLUDE>", C, "</GROUP>".
    const bool sameBlock = previous != nullptr && previous->Group == entry.Group &&
                           previous->KeepPeak == entry.KeepPeak &&
                           previous->RemovePeak == entry.RemovePeak;
    if (!sameBlock) {
      if (previous != nullptr) lines.emplace_back("</GROUP>");
      // The first block needs no "<GROUP>" line for an empty group, because parsing starts with an
      // empty name. Later blocks always need one, because "</GROUP>" keeps the previous name.
      if (!entry.Group.empty() || previous != nullptr) lines.push_back("<GROUP>" + entry.Group);
      if (entry.KeepPeak) lines.emplace_back("<INCLUDE>");
      if (entry.RemovePeak) lines.emplace_back("<EXCLUDE>");
    }
    lines.push_back(core::shortestText(entry.Peak) + "\t" + entry.Annotation);
    previous = &entry;
  }
  // An empty list gives no lines at all.
  if (previous != nullptr) lines.emplace_back("</GROUP>");
  return lines;
}

void ReadInExclusionlist(PeakListState& state, const std::string& name, Host& host) {
  clearGrid(state);
  std::error_code error;
  if (!std::filesystem::exists(name, error)) {
    host.log("Error: file not found: " + name);
    return;
  }
  // Only a leading '/' counts as absolute; any other name is logged with the current folder in
  // front.
  const bool absolute = !name.empty() && name.front() == '/';
  host.log("Now: Reading file " +
           (absolute ? name : std::filesystem::current_path().string() + "/" + name));
  // PeakList is not cleared here, so entries from an earlier read stay ahead of the new ones.
  parsePeakList(state.PeakList, core::readTextFile(name), name);
  fillGrid(state, false, 2);
}

void Button4Click(PeakListState& state) {
  for (Tpeaklist& entry : state.PeakList) entry.Selected = true;
  // Ticks only rows that have boxes, leaving the empty trailing rows clear.
  for (GridRow& row : state.Grid) row.selected = row.hasBoxes;
}

void Button5Click(PeakListState& state) {
  for (Tpeaklist& entry : state.PeakList) entry.Selected = false;
  for (GridRow& row : state.Grid) row.selected = false;
}

}  // namespace orbenal::lists
