/*
 * Reads the whole file into memory once and walks its lines twice: first to mark each line damaged
 * or not, then, after the save dialog, to copy the unmarked lines. Both passes use the same line
 * numbering, which the marks depend on. Nothing is written if the dialog is cancelled.
 */
#include "mgf/repair.h"

#include "core/file_names.h"
#include "core/numbers.h"
#include "core/output_file.h"
#include "core/text.h"

namespace orbenal::mgf {
namespace {

bool isZero(std::string_view field) {
  // A field that fails to convert gives no value, so it never counts as zero.
  const std::optional<double> value = core::tryStrictDouble(field);
  return value && *value == 0;
}

bool endsWithMgf(const std::string& name) { return core::lowerExtension(name) == ".mgf"; }

}  // namespace

bool isDamagedPeakLine(std::string_view line) {
  if (line.find('=') != std::string_view::npos) return false;
  if (core::isMarkerLine(line, "BEGIN IONS") || core::isMarkerLine(line, "END IONS")) return false;
  std::string_view fields[2];
  size_t count = 0;
  size_t position = 0;
  // Collects at most the first two blank- or tab-separated fields. For example, "0 1523.2" is
  // damaged through its first field and "125.3 0" through its second.
  while (count < 2 && position < line.size()) {
    while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) ++position;
    const size_t start = position;
    while (position < line.size() && line[position] != ' ' && line[position] != '\t') ++position;
    if (position > start) fields[count++] = line.substr(start, position - start);
  }
  return (count > 0 && isZero(fields[0])) || (count > 1 && isZero(fields[1]));
}

void FileRepair(const std::string& path, Host& host) {
  host.log("Status: Checking and repairing file: " + path);
  const std::string text = core::readDataBytes(path);
  std::vector<bool> damaged;  // a bit a line, however short the lines
  int64_t read = 0;
  for (const auto& [number, line] : core::Lines(text)) {
    ++read;
    damaged.push_back(isDamagedPeakLine(line));
    if (damaged.back()) continue;
    // The progress message is skipped when the 10000th line is itself damaged.
    if (read % 10000 == 0) host.log("Status: Checking / repairing! Line: " + std::to_string(read));
  }
  if (const std::optional<std::string> chosen = host.askSaveFileName()) {
    const std::string name = endsWithMgf(*chosen) ? *chosen : *chosen + ".MGF";
    core::OutputFile file(name);
    for (const auto& [number, line] : core::Lines(text)) {
      // Line numbers start at 1, so number - 1 picks that line's mark from the first pass.
      if (!damaged[static_cast<size_t>(number - 1)]) file.writeLine(line);
    }
    file.commit();
  }
  host.log("Status: File checked. ");
}

void BFileRepairClick(FilterState& state, const std::vector<std::string>& files, Host& host) {
  for (const std::string& path : files) {
    FlushBetweenFiles(state, host);
    // The extension is taken after any gzip suffix is removed, so "run.MGF.gz" qualifies.
    const std::string extension = core::lowerExtension(core::withoutGzipSuffix(path));
    if (extension == ".mgf" || extension == ".mgx") FileRepair(path, host);
  }
  host.log("Status: All files checked and attempted repaired");
}

}  // namespace orbenal::mgf
