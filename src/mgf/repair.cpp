#include "mgf/repair.h"

#include "core/error.h"
#include "core/numbers.h"
#include "core/output_file.h"
#include "core/text.h"
#include "filter/file_selection.h"
#include "filter/run.h"

namespace orbenal::mgf {
namespace {

bool isZero(std::string_view field) {
  try {
    return core::strictDouble(field) == 0;
  } catch (const Error&) {
    return false;
  }
}

bool endsWithMgf(const std::string& name) { return filter::lowerExtension(name) == ".mgf"; }

}  // namespace

bool isDamagedPeakLine(std::string_view line) {
  if (line.find('=') != std::string_view::npos) return false;
  if (core::isMarkerLine(line, "BEGIN IONS") || core::isMarkerLine(line, "END IONS")) return false;
  std::string_view fields[2];
  size_t count = 0;
  size_t position = 0;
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
  const std::string text = core::readFileBytes(path);
  std::vector<std::string_view> kept;
  int64_t read = 0;
  for (const auto& [number, line] : core::Lines(text)) {
    if (++read % 10000 == 0) host.stopIfRequested();
    if (isDamagedPeakLine(line)) continue;
    kept.push_back(line);
    if (read % 10000 == 0) host.log("Status: Checking / repairing! Line: " + std::to_string(read));
  }
  if (const std::optional<std::string> chosen = host.askSaveFileName()) {
    const std::string name = endsWithMgf(*chosen) ? *chosen : *chosen + ".MGF";
    core::OutputFile file(name);
    for (std::string_view line : kept) file.writeLine(line);
    file.commit();
  }
  host.log("Status: File checked. ");
}

void BFileRepairClick(FilterState& state, const std::vector<std::string>& files, Host& host) {
  for (const std::string& path : files) {
    filter::FlushBetweenFiles(state, host);
    const std::string extension = filter::lowerExtension(path);
    if (extension == ".mgf" || extension == ".mgx") FileRepair(path, host);
  }
  host.log("Status: All files checked and attempted repaired");
}

}  // namespace orbenal::mgf
