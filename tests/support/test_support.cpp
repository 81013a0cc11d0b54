/*
 * Helpers that let the tests drive the program without a window and check what it wrote.
 * RecordingHost collects log lines, checks progress calls and answers save dialogs from a queue;
 * TempDir gives each test a fresh folder that its destructor removes. Scan builders place peaks
 * into a FilterState's slot columns from kFirstPeakSlot on, and slotsWith reads flags back from
 * the same columns. Child-process and compression helpers produce memory limits and zlib or gzip
 * input for the readers.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "mgf/reader.h"

namespace orbenal::test {

void RecordingHost::progress(int position, int maximum) {
  EXPECT_GE(position, 0);
  // Position 0 is accepted with any maximum, e.g. when a step starts before its maximum is known.
  EXPECT_TRUE(position <= maximum || position == 0) << position << " > " << maximum;
}

std::optional<std::string> RecordingHost::askSaveFileName() {
  // Answers are used up in order; an empty answer or an exhausted queue both act as a cancelled
  // dialog.
  if (saveAnswers.empty()) return std::nullopt;
  std::string answer = saveAnswers.front();
  saveAnswers.erase(saveAnswers.begin());
  if (answer.empty()) return std::nullopt;
  return answer;
}

std::vector<std::string> RecordingHost::logWithoutTime(const std::string& folder) const {
  const auto startsWithTime = [](const std::string& line) {
    // A timed line starts "hh:mm:ss : "; "12:34:56 : Done" becomes "<time> : Done", since
    // substr(8) keeps the " : ".
    if (line.size() < 11 || line.compare(8, 3, " : ") != 0) return false;
    for (int i : {0, 1, 3, 4, 6, 7}) {
      if (!std::isdigit(static_cast<unsigned char>(line[static_cast<size_t>(i)]))) return false;
    }
    return line[2] == ':' && line[5] == ':';
  };
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    std::string kept = startsWithTime(line) ? "<time>" + line.substr(8) : line;
    const size_t at = folder.empty() ? std::string::npos : kept.find(folder);
    // Only the first occurrence of the folder in a line is replaced.
    if (at != std::string::npos) kept.replace(at, folder.size(), "<dir>");
    result.push_back(std::move(kept));
  }
  return result;
}

TempDir::TempDir() {
  // Seeded once per process, so folders of test processes running side by side get different
  // names.
  static std::mt19937_64 random{std::random_device{}()};
  path_ = std::filesystem::temp_directory_path() / ("orbenal-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // Setting this variable keeps the files for inspection.
  if (std::getenv("ORBENAL_KEEP_TEST_FILES") != nullptr) return;
  std::error_code ignored;
  // Owner rights are added first so remove_all can enter a folder a test made read-only; errors
  // are ignored because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  const std::string path = file(name);
  // Binary mode keeps CR bytes as they are.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string joinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

void loadText(FilterState& state, const std::string& mgfText) {
  TempDir dir;
  RecordingHost host;
  mgf::LoadMGX(state, dir.write("input.mgf", mgfText), host);
}

GTScan& addScan(FilterState& state, int msLevel, const std::vector<float>& intensities,
                const std::vector<float>& mzs) {
  GTScan& scan = state.ScanTable.emplace_back();
  scan.MSlevel = msLevel;
  for (size_t i = 0; i < intensities.size(); ++i) {
    // Missing m/z values fall back to 100 plus the index, e.g. 102 for the third peak.
    const float mz = i < mzs.size() ? mzs[i] : 100.0f + static_cast<float>(i);
    AddPeakSlot(state, scan, kFirstPeakSlot + static_cast<uint32_t>(i), mz, intensities[i]);
  }
  return scan;
}

std::vector<uint32_t> slotsWith(const GTScan& scan, const SlotColumn<uint8_t>& flags) {
  std::vector<uint32_t> slots;
  for (uint32_t k = 0; k < scan.slotCount; ++k) {
    // Indices are relative to the scan's first slot, not absolute slot numbers.
    if (flags[scan.firstSlot + k]) slots.push_back(k);
  }
  return slots;
}

int64_t countLines(std::string_view text) {
  int64_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // CR LF counts as one ending, a lone CR or LF as one each, and an unended last line as one
    // more: "a\r\nb\rc" gives 3.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') ++lines;
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') ++lines;
  return lines;
}

std::filesystem::path realDataDir() {
  const std::filesystem::path dir(ORBENAL_REAL_DATA_DIR);
  // An empty path means no real data, so callers can skip.
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

int statusWithLittleMemory(size_t extraBytes, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    // The first field of statm is the program's size in pages; the limit is that size plus
    // extraBytes, so the body can map only about extraBytes more.
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + extraBytes;
    const rlimit space{limit, limit};
    ::setrlimit(RLIMIT_AS, &space);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A death by signal, such as an abort on failed allocation, returns -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Deflates bytes as one stream with the given window bits (15: zlib, 31: gzip).
std::string deflated(std::string_view bytes, int windowBits) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // deflateBound sizes the buffer for the worst case, so one call with Z_FINISH ends the stream.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string zlibbed(std::string_view bytes) { return deflated(bytes, 15); }

std::string gzipped(std::string_view bytes, int members) {
  std::string out;
  // Adding 1 makes members pieces cover every byte: 10 bytes in 3 members gives pieces 0-3, 4-7
  // and 8-9; with 2 bytes in 3, the last piece is empty but still a member.
  const size_t step = bytes.size() / static_cast<size_t>(members) + 1;
  for (int k = 0; k < members; ++k) {
    out += deflated(bytes.substr(std::min(bytes.size(), k * step), step), 31);
  }
  return out;
}

std::vector<std::string> realFiles(const std::string& extension) {
  std::vector<std::string> files;
  const auto dir = realDataDir();
  if (dir.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // The extension compared includes its dot, e.g. ".mgf".
    if (entry.path().extension() == extension) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace orbenal::test
