#include "mgf/reader.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <exception>
#include <memory>
#include <vector>

#include "core/assert.h"
#include "core/error.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "core/numbers_ssse3.h"
#include "core/parallel_runner.h"
#include "core/text.h"

namespace orbenal::mgf {
namespace {

using core::lenientFloat;
using core::lenientInt;
using core::strictIntOrZero;
using core::strictSingleOrZero;

// n characters from the 1-based column k; shorter at the line's end, empty past it.
std::string_view columns(std::string_view line, int64_t k, int64_t n) {
  if (k < 1) k = 1;
  if (n <= 0 || static_cast<size_t>(k) > line.size()) return {};
  return line.substr(static_cast<size_t>(k - 1), static_cast<size_t>(n));
}

// 1-based position of what in line, 0 when absent.
int64_t position(std::string_view line, std::string_view what) {
  const size_t found = line.find(what);
  return found == std::string_view::npos ? 0 : static_cast<int64_t>(found) + 1;
}

bool contains(std::string_view line, std::string_view what) {
  return line.find(what) != std::string_view::npos;
}

// Field separators of a peak line: blanks and tabs. A field of nothing but control
// characters does not count.
bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// The next field of a peak line at or after position, empty when none is left.
std::string_view nextField(std::string_view line, size_t& position) {
  while (position < line.size()) {
    while (position < line.size() && isSeparator(line[position])) ++position;
    const size_t start = position;
    bool visible = false;
    while (position < line.size() && !isSeparator(line[position])) {
      visible = visible || static_cast<unsigned char>(line[position]) > ' ';
      ++position;
    }
    if (visible) return line.substr(start, position - start);
  }
  return {};
}

// Character classes of the reader's single scan over each line.
enum : uint8_t {
  kLineEnd = 1,
  kComma = 2,
  kEquals = 4,
  kKeyLetter = 8,    // every key holds a capital other than E
  kNotNumeric = 16,  // anything but digits, '.', 'e', 'E', '+', '-', blank and tab
};

constexpr std::array<uint8_t, 256> makeClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' ||
                         c == '-' || c == ' ' || c == '\t';
    uint8_t value = numeric ? 0 : kNotNumeric;
    if (c == '\n' || c == '\r') value = kLineEnd;
    if (c == ',') value |= kComma;
    if (c == '=') value |= kEquals;
    if (c >= 'A' && c <= 'Z' && c != 'E') value |= kKeyLetter;
    classes[static_cast<size_t>(c)] = value;
  }
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();

bool isSeparatorAt(const char* p, const char* end) { return p < end && isSeparator(*p); }

// A signed number that must have digits; nullptr when there are none.
const char* signedNumber(const char* p, const char* end, double& value) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  const char* after = core::parseUnsignedNumber(p, end, value);
  if (after == p) return nullptr;
  if (negative) value = -value;
  return after;
}

// The common peak line, "m/z intensity" with blanks or tabs around, read in one pass.
// Returns the end of the line, or nullptr when the line has any other form (the
// general path then reads it, to the same result when it is a peak line after all).
// readPair reads the usual form, as core::parseShortNumberPair does.
template <auto readPair>
[[gnu::always_inline]] inline const char* plainPeakLine(const char* p, const char* end, double& mz,
                                                        double& intensity) {
  if (end - p >= 36) {  // most lines, without the checks of the general form below
    if (const char* lineEnd = readPair(p, mz, intensity)) return lineEnd;
  }
  while (isSeparatorAt(p, end)) ++p;
  p = signedNumber(p, end, mz);
  if (p == nullptr || !isSeparatorAt(p, end)) return nullptr;
  while (isSeparatorAt(p, end)) ++p;
  p = signedNumber(p, end, intensity);
  if (p == nullptr) return nullptr;
  while (isSeparatorAt(p, end)) ++p;
  return p == end || *p == '\n' || *p == '\r' ? p : nullptr;
}

// A peak is kept only above m/z 10 and intensity 100, both in single precision.
bool isKept(float mz, float intensity) { return mz > 10.0f && intensity > 100.0f; }

void computePrecursorMass(GTScan& scan) {
  const float chargeMass = core::toSingle(static_cast<double>(scan.numcharge) * HydrogenMass);
  scan.precursormass = core::toSingle(static_cast<double>(scan.precursorMZ) * scan.numcharge -
                                      static_cast<double>(chargeMass));
}

void readPepmass(GTScan& scan, std::string_view line) {
  const int64_t a = position(line, "PEPMASS=");
  const int64_t b = position(line, " ");
  if (b == 0) {
    scan.precursorMZ = strictSingleOrZero(columns(line, a + 8, 20));
    scan.FPrecursorIntensity = 0;
    scan.SprecursorIntensity.clear();
    return;
  }
  scan.precursorMZ = strictSingleOrZero(columns(line, a + 8, b - (a + 8)));
  const std::string_view intensity = columns(line, b + 1, 20);
  scan.FPrecursorIntensity = intensity.size() < 3 ? 0.0f : strictSingleOrZero(intensity);
  scan.SprecursorIntensity = core::generalText(scan.FPrecursorIntensity);
}

constexpr std::string_view kBeginIons = "BEGIN IONS";

int32_t chargeNumber(std::string_view line) {
  std::string digits;
  for (char c : columns(line, 8, 3)) {
    if (c != '+') digits += c;
  }
  return lenientInt(digits);
}

// Where the lines read so far leave off.
struct Position {
  int64_t current = -1;  // the scan that key lines change; -1 before the first scan
  bool inScan = false;   // peak lines go to it
  uint32_t peakCounter = 1;
  int64_t lines = 0;
};

// Reads lines into a table. It knows no host, so that parts of a file can be read on
// several threads, each into a table of its own.
class LineReader {
 public:
  LineReader(FilterState& state, const std::string& path) : state_(state), path_(path) {}

  Position& where() { return position_; }

  // Whole lines; an error names the file and the line counted from this reader's first.
  void read(std::string_view text) {
#if ORBENAL_SSSE3
    if (core::haveSsse3()) return readWithSsse3(text);
#endif
    readLines<core::parseShortNumberPair>(text);
  }

 private:
#if ORBENAL_SSSE3
  [[gnu::target("ssse3")]] void readWithSsse3(std::string_view text) {
    readLines<core::ssse3::parseShortNumberPair>(text);
  }
#endif

  template <auto readPair>
  [[gnu::always_inline]] void readLines(std::string_view text) {
    int64_t& index = position_.lines;
    const char* p = text.data();
    const char* const end = p + text.size();
    core::LineEndFinder lineEnds(text);
    for (; p < end; ++index) {
      if (position_.inScan &&
          state_.ScanTable[static_cast<size_t>(position_.current)].slotCount > 0) {
        p = readPeakRun<readPair>(p, end, lineEnds);
        if (p == end) break;
      }
      const char* const lineEnd = lineEnds.from(p);
      double mz;
      double intensity;
      if (plainPeakLine<readPair>(p, end, mz, intensity) != nullptr) {
        if (position_.inScan) addPeak(mz, intensity);
      } else {
        uint8_t classes = 0;
        for (const char* c = p; c < lineEnd; ++c)
          classes |= kClasses[static_cast<unsigned char>(*c)];
        const std::string_view line(p, static_cast<size_t>(lineEnd - p));
        if (!line.empty() && line.front() != '#' && line.front() != '<') {
          try {
            readLine(line, classes);
          } catch (const Error& e) {
            throw Error(e.message(), SourcePlace{path_, index + 1});
          }
        }
      }
      p = core::skipLineEnd(lineEnd, end);
    }
  }

  // The run of usual peak lines from p on, added to the current scan (which has its
  // first peak) as addPeak adds them, but with the counts and the line ends held in
  // registers until the run ends. Returns the first line that is not one.
  template <auto readPair>
  [[gnu::always_inline]] const char* readPeakRun(const char* p, const char* end,
                                                 core::LineEndFinder& lineEnds) {
    PeakSlots& slots = state_.Slots;
    const size_t room = static_cast<size_t>(end - p) / 4 + 1;  // a peak line takes 4 bytes or more
    slots.reserveMore(room);
    float* const mzs = slots.mz.data() + slots.size();
    float* const intensities = slots.intensity.data() + slots.size();
    uint8_t* const keep = slots.KeepPeak.data() + slots.size();
    uint8_t* const chosen = slots.HIPeak.data() + slots.size();
    core::LineEndFinder ends = lineEnds;
    uint32_t added = 0;
    int64_t lines = 0;
    while (end - p >= 36) {
      double mzRead;
      double intensityRead;
      if (readPair(p, mzRead, intensityRead) == nullptr) break;
      // Below 10^7, far from where narrowing to single precision needs to saturate.
      const auto mz = static_cast<float>(mzRead);
      const auto intensity = static_cast<float>(intensityRead);
      if (isKept(mz, intensity)) {
        ORBENAL_ASSERT(added < room);
        mzs[added] = mz;
        intensities[added] = intensity;
        keep[added] = 1;
        chosen[added] = 0;
        ++added;
      }
      ++lines;
      p = core::skipLineEnd(ends.from(p), end);
    }
    lineEnds = ends;
    slots.grow(added);
    state_.ScanTable[static_cast<size_t>(position_.current)].slotCount += added;
    position_.peakCounter += added;
    position_.lines += lines;
    return p;
  }

  void readLine(std::string_view line, uint8_t classes) {
    if (!(classes & kNotNumeric)) {  // nothing but numbers: a peak line, no key, no marker
      if (position_.inScan) readPeak(line);
      return;
    }
    const std::string_view asRead = line;
    if (classes & kComma) {
      scratch_.assign(line);
      for (char& c : scratch_) {
        if (c == ',') c = '.';
      }
      line = scratch_;
    }
    bool marker = false;
    if (classes & kKeyLetter) marker = applyKeyRules(line, asRead);
    if (position_.inScan && !(classes & kEquals) && !marker) readPeak(line);
  }

  // Returns whether the line is a scan marker. Numbers are read from the line with its
  // commas made points; a charge keeps the text as read, since "2+,3+" lists charges.
  bool applyKeyRules(std::string_view line, std::string_view asRead) {
    const bool begin = core::isMarkerLine(line, kBeginIons);
    if (begin) {
      state_.ScanTable.emplace_back();
      ++position_.current;
      position_.inScan = true;
      position_.peakCounter = 1;
    }
    if (position_.current < 0) return begin;  // lines before the first scan are ignored
    GTScan& scan = state_.ScanTable[static_cast<size_t>(position_.current)];
    if (contains(line, "TITLE")) scan.title = line;
    if (contains(line, "CHARGE")) {
      scan.charge = asRead;
      scan.numcharge = chargeNumber(line);
    }
    if (contains(line, "PEPMASS")) readPepmass(scan, line);
    if (contains(line, "PARENTINTENSITY") && line.size() > 16) {
      const int64_t a = position(line, "PARENTINTENSITY=");
      scan.FPrecursorIntensity = strictSingleOrZero(columns(line, a + 16, 20));
      scan.SprecursorIntensity = core::generalText(scan.FPrecursorIntensity);
    }
    if (contains(line, "SCANS")) scan.finnegan = columns(line, 7, 5);
    if (contains(line, "RTINSECONDS")) scan.IRetention = lenientInt(columns(line, 13, 5));
    if (contains(line, "MS LEVEL=")) {
      scan.MSlevel = lenientInt(columns(line, 10, 2));
      if (scan.MSlevel == 1) ++state_.MSScanCounter;
      if (scan.MSlevel > 1) ++state_.MSMSScanCounter;
    }
    if (contains(line, "BASE PEAK=")) scan.BasePeakMZ = strictSingleOrZero(columns(line, 11, 10));
    if (contains(line, "BASE INTENSITY=")) {
      scan.BasePeakIntensity = strictSingleOrZero(columns(line, 16, 10));
    }
    if (contains(line, "TIC=")) scan.TotalIonCount = strictSingleOrZero(columns(line, 5, 10));
    if (contains(line, "PARENT SCAN=") && scan.MSlevel > 1) {
      scan.MS1parent = strictIntOrZero(columns(line, 13, 5));
    }
    if (contains(line, "POLARITY=+") || contains(line, "POLARITY=\"+\"")) scan.polarity = "+";
    if (contains(line, "POLARITY=-") || contains(line, "POLARITY=\"-\"")) scan.polarity = "-";
    const bool end = core::isMarkerLine(line, "END IONS");
    if (end) {
      position_.inScan = false;
      computePrecursorMass(scan);
    }
    return begin || end;
  }

  void readPeak(std::string_view line) {
    size_t position = 0;
    const std::string_view first = nextField(line, position);
    if (first.empty()) return;
    const std::string_view second = nextField(line, position);
    if (second.empty()) throw indexError(1);
    addPeak(lenientFloat(first), lenientFloat(second));
  }

  void addPeak(double mzRead, double intensityRead) {
    const float mz = core::toSingle(mzRead);
    const float intensity = core::toSingle(intensityRead);
    if (isKept(mz, intensity)) {
      GTScan& scan = state_.ScanTable[static_cast<size_t>(position_.current)];
      AddPeakSlot(state_, scan, ++position_.peakCounter, mz, intensity);
    }
  }

  FilterState& state_;
  const std::string& path_;
  Position position_;
  std::string scratch_;
};

// The start of the first "BEGIN IONS" line at or after from (never at 0), or npos. Every
// such line begins a scan, whatever came before it, so a text cut there reads the same
// in parts as whole.
size_t scanStartFrom(std::string_view text, size_t from) {
  for (size_t at = text.find(kBeginIons, std::max<size_t>(from, 1)); at != std::string_view::npos;
       at = text.find(kBeginIons, at + 1)) {
    if (text[at - 1] != '\n' && text[at - 1] != '\r') continue;
    const size_t lineEnd = text.find_first_of("\r\n", at);
    if (core::isMarkerLine(text.substr(at, lineEnd - at), kBeginIons)) return at;
  }
  return std::string_view::npos;
}

// The text in up to n parts, each but the first starting a scan.
std::vector<std::string_view> partsAtScanStarts(std::string_view text, size_t n) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  for (size_t k = 1; k < n; ++k) {
    const size_t cut = scanStartFrom(text, std::max(text.size() * k / n, begin + 1));
    if (cut == std::string_view::npos) break;
    parts.push_back(text.substr(begin, cut - begin));
    begin = cut;
  }
  parts.push_back(text.substr(begin));
  return parts;
}

// A part of a piece read on a thread of its own, into a table of its own.
struct Helper {
  explicit Helper(const std::string& path) : reader(state, path) {}

  void read(std::string_view part) {
    state.ScanTable.clear();  // the memory stays for the next piece
    state.Slots.truncate();
    state.MSScanCounter = 0;
    state.MSMSScanCounter = 0;
    reader.where() = Position{};
    failure = nullptr;
    try {
      reader.read(part);
    } catch (...) {
      failure = std::current_exception();
    }
  }

  FilterState state;
  LineReader reader;
  std::exception_ptr failure;
};

class Reader {
 public:
  Reader(FilterState& state, const std::string& path, Host& host, int threads)
      : state_(state),
        path_(path),
        host_(host),
        lines_(state, path),
        threads_(std::max(threads, 1)) {}

  void read() {
    host_.log("Status: Loading a file");
    // One pass over the file, a piece at a time: the table grows scan by scan and the
    // counts are logged when they are known, before "Done: Loading".
    core::TextPieces pieces(path_);
    PrepareScanTable(state_, 0);
    state_.Slots.clear();
    state_.Slots.reserve(pieces.fileSize() / 8 + 16);  // untouched room costs no memory
    progressMaximum_ = static_cast<int>(std::min<size_t>(pieces.fileSize() >> 10, INT32_MAX));
    host_.progress(0, progressMaximum_);
    size_t done = 0;
    for (std::string_view piece; pieces.next(piece);) {
      readPiece(piece);
      if (done == 0 && piece.size() < pieces.fileSize()) {
        // Room for as many scans as the first piece promises (and a tenth more), so that
        // the table is not moved again and again as it grows; but no more than the file's
        // size in bytes, whatever a first piece of nothing but scan markers promises.
        const double perByte =
            static_cast<double>(state_.ScanTable.size()) / static_cast<double>(piece.size());
        const auto promised =
            static_cast<size_t>(perByte * static_cast<double>(pieces.fileSize()) * 1.1) + 16;
        state_.ScanTable.reserve(std::min(promised, pieces.fileSize() / sizeof(GTScan)));
      }
      done += piece.size();
      const size_t read = std::min(pieces.fileBytesRead(), pieces.fileSize());
      host_.progress(static_cast<int>(std::min<size_t>(read >> 10, INT32_MAX)), progressMaximum_);
      host_.stopIfRequested();
    }
    host_.log("Read lines: " + std::to_string(lines_.where().lines - 1) + " lines");
    state_.ScanCounter += static_cast<int32_t>(state_.ScanTable.size());
    host_.log(timeOfDay() + " : " + std::to_string(state_.ScanCounter) + " scans in toto");

    state_.LoadedFile.Filename = path_;
    state_.LoadedFile.MSScanCount = state_.MSScanCounter;
    state_.LoadedFile.MSMSScanCount = state_.MSMSScanCounter;
    state_.LoadedFile.ScanCount = state_.ScanCounter;
    host_.progress(0, progressMaximum_);
    host_.log("Done: Loading " + path_);
  }

 private:
  // The first part is read here, the others side by side on the helpers' threads and
  // then appended in order, as if read one after another.
  void readPiece(std::string_view piece) {
    constexpr size_t kSmallestPart = 256 << 10;  // smaller ones are not worth a thread
    const size_t most =
        std::clamp<size_t>(piece.size() / kSmallestPart, 1, static_cast<size_t>(threads_));
    const std::vector<std::string_view> parts = partsAtScanStarts(piece, most);
    while (helpers_.size() + 1 < parts.size()) helpers_.push_back(std::make_unique<Helper>(path_));
    // A helper keeps its own error, which needs the lines before its part to be counted.
    core::runSideBySide(parts.size(), [&](size_t k) {
      if (k == 0) return lines_.read(parts[0]);
      helpers_[k - 1]->read(parts[k]);
    });
    for (size_t k = 1; k < parts.size(); ++k) append(*helpers_[k - 1]);
  }

  void append(Helper& helper) {
    Position& position = lines_.where();
    if (helper.failure) {
      try {
        std::rethrow_exception(helper.failure);
      } catch (const Error& e) {
        throw Error(e.message(), SourcePlace{path_, position.lines + e.place().line});
      }
    }
    const size_t firstScan = state_.ScanTable.size();
    const size_t firstSlot = state_.Slots.size();
    for (GTScan& scan : helper.state.ScanTable) {
      if (scan.slotCount > 0) scan.firstSlot += firstSlot;
      state_.ScanTable.push_back(std::move(scan));
    }
    state_.Slots.append(helper.state.Slots);
    state_.MSScanCounter += helper.state.MSScanCounter;
    state_.MSMSScanCounter += helper.state.MSMSScanCounter;
    const Position& read = helper.reader.where();
    position.current = static_cast<int64_t>(firstScan) + read.current;
    position.inScan = read.inScan;
    position.peakCounter = read.peakCounter;
    position.lines += read.lines;
  }

  FilterState& state_;
  const std::string& path_;
  Host& host_;
  LineReader lines_;
  int threads_;
  std::vector<std::unique_ptr<Helper>> helpers_;  // made when a piece has work for them
  int progressMaximum_ = 0;
};

}  // namespace

std::string timeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
  return buffer;
}

void LoadMGX(FilterState& state, const std::string& path, Host& host, int threads) {
  // A gzip file is inflated piece by piece on this thread: its pieces are read in order.
  Reader(state, path, host, core::isGzipName(path) ? 1 : threads).read();
}

}  // namespace orbenal::mgf
