#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/scan_table.h"

namespace orbenal::test {

// Keeps every log line and message box; progress is checked only for its bounds.
struct RecordingHost : Host {
  std::vector<std::string> lines;
  std::vector<std::string> messages;
  std::vector<std::string> saveAnswers;

  void log(std::string_view line) override { lines.emplace_back(line); }
  void progress(int position, int maximum) override;
  void messageBox(std::string_view text) override {
    messages.emplace_back(text);
    lines.push_back("[message] " + std::string(text));
  }
  std::optional<std::string> askSaveFileName() override;

  // The log with the time of day replaced by "<time>", and the first mention of
  // `folder` in a line (when given) by "<dir>".
  std::vector<std::string> logWithoutTime(const std::string& folder = "") const;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes text as it stands (no line-end conversion) and returns the full path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::string& path);

// Joins lines with the given end after each.
std::string joinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n");

// Reads MGF text through the reader into a fresh state.
void loadText(FilterState& state, const std::string& mgfText);

// Appends a scan with the given MS level and peaks in slots 2 onwards (m/z 100, 101,
// ... unless given), laid out as the reader lays them out. The reference is good until
// the next scan is added.
GTScan& addScan(FilterState& state, int msLevel, const std::vector<float>& intensities,
                const std::vector<float>& mzs = {});

// The slots of a scan whose flag is set.
std::vector<uint32_t> slotsWith(const GTScan& scan, const SlotColumn<uint8_t>& flags);

// Every slot's value in one per-peak array.
template <class T>
std::vector<T> valuesOf(const PeakSlots& peaks, const SlotColumn<T>& column) {
  return std::vector<T>(column.data(), column.data() + peaks.size());
}

// The number of lines of a text, each ended by CR LF, LF or CR (the last maybe by
// nothing), counted one character at a time.
int64_t countLines(std::string_view text);

// Values as big-endian (or little-endian) singles or doubles.
template <typename T>
std::string packed(const std::vector<double>& values, bool littleEndian = false) {
  std::string bytes;
  for (double value : values) {
    const T narrowed = static_cast<T>(value);
    char raw[sizeof(T)];
    std::memcpy(raw, &narrowed, sizeof raw);
    if (!littleEndian) std::reverse(raw, raw + sizeof raw);
    bytes.append(raw, sizeof raw);
  }
  return bytes;
}

// Runs body in a child process whose address space may grow by only extraBytes
// beyond what it holds at the start; gives the child's exit status, or -1 when it
// died from a signal.
int statusWithLittleMemory(size_t extraBytes, const std::function<int()>& body);

// zlib and gzip streams of bytes; gzip with the given number of members.
std::string zlibbed(std::string_view bytes);
std::string gzipped(std::string_view bytes, int members = 1);

// Folder of the real data files, or empty when they are not there.
std::filesystem::path realDataDir();
std::vector<std::string> realFiles(const std::string& extension);

}  // namespace orbenal::test
