#include "mgf/reader.h"

#include <ctime>

#include "core/error.h"
#include "core/numbers.h"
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

// A scan marker, blanks and tabs at its ends allowed.
bool isMarker(std::string_view line, std::string_view marker) {
  if (line.size() < marker.size()) return false;
  return core::trimBlanksAndTabs(line) == marker;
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

int32_t chargeNumber(std::string_view line) {
  std::string digits;
  for (char c : columns(line, 8, 3)) {
    if (c != '+') digits += c;
  }
  return lenientInt(digits);
}

class Reader {
 public:
  Reader(FilterState& state, const std::string& path, Host& host)
      : state_(state), path_(path), host_(host) {}

  void read() {
    host_.log("Status: Loading a file");
    const std::string text = core::readTextFile(path_);
    int64_t lineCount = 0;
    int64_t markers = 0;
    for (const auto& [number, line] : core::Lines(text)) {
      ++lineCount;
      if (isMarker(line, "BEGIN IONS")) ++markers;
    }
    host_.log("Read lines: " + std::to_string(lineCount - 1) + " lines");
    state_.ScanCounter += static_cast<int32_t>(markers);
    host_.log(timeOfDay() + " : " + std::to_string(state_.ScanCounter) + " scans in toto");
    PrepareScanTable(state_, static_cast<size_t>(state_.ScanCounter));
    state_.Slots.clear();
    state_.Slots.reserve(static_cast<size_t>(lineCount + 2 * markers));
    progressMaximum_ = static_cast<int>(std::min<int64_t>(lineCount, INT32_MAX));
    host_.progress(0, progressMaximum_);

    for (const auto& [number, line] : core::Lines(text)) {
      if (line.empty() || line.front() == '#' || line.front() == '<') continue;
      try {
        readLine(line);
      } catch (const Error& e) {
        throw Error(e.message(), SourcePlace{path_, number});
      }
      const int64_t index = number - 1;
      if (index % 1000 == 0) {
        host_.progress(static_cast<int>(std::min<int64_t>(index, INT32_MAX)), progressMaximum_);
        host_.processPendingMessages();
      }
    }

    state_.LoadedFile.Filename = path_;
    state_.LoadedFile.MSScanCount = state_.MSScanCounter;
    state_.LoadedFile.MSMSScanCount = state_.MSMSScanCounter;
    state_.LoadedFile.ScanCount = state_.ScanCounter;
    host_.progress(0, progressMaximum_);
    host_.log("Done: Loading " + path_);
  }

 private:
  void readLine(std::string_view line) {
    bool hasComma = false;
    bool hasEquals = false;
    bool hasKeyLetter = false;  // every key holds a capital other than E
    for (char c : line) {
      hasComma |= c == ',';
      hasEquals |= c == '=';
      hasKeyLetter |= c >= 'A' && c <= 'Z' && c != 'E';
    }
    if (hasComma) {
      scratch_.assign(line);
      for (char& c : scratch_) {
        if (c == ',') c = '.';
      }
      line = scratch_;
    }
    bool marker = false;
    if (hasKeyLetter) marker = applyKeyRules(line);
    if (inScan_ && !hasEquals && !marker) readPeak(line);
  }

  // Returns whether the line is a scan marker.
  bool applyKeyRules(std::string_view line) {
    const bool begin = isMarker(line, "BEGIN IONS");
    if (begin) {
      if (static_cast<size_t>(current_ + 1) >= state_.ScanTable.size()) {
        throw Error("Scan marker beyond the counted scans");
      }
      ++current_;
      inScan_ = true;
      peakCounter_ = 1;
    }
    if (current_ < 0) return begin;  // lines before the first scan are ignored
    GTScan& scan = state_.ScanTable[static_cast<size_t>(current_)];
    if (contains(line, "TITLE")) scan.title = line;
    if (contains(line, "CHARGE")) {
      scan.charge = line;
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
    const bool end = isMarker(line, "END IONS");
    if (end) {
      inScan_ = false;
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
    const float mz = core::toSingle(lenientFloat(first));
    const float intensity = core::toSingle(lenientFloat(second));
    if (mz > 10.0f && intensity > 100.0f) {
      GTScan& scan = state_.ScanTable[static_cast<size_t>(current_)];
      AddPeakSlot(state_, scan, ++peakCounter_, mz, intensity);
    }
  }

  FilterState& state_;
  const std::string& path_;
  Host& host_;
  int64_t current_ = -1;
  bool inScan_ = false;
  uint32_t peakCounter_ = 1;
  int progressMaximum_ = 0;
  std::string scratch_;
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

void LoadMGX(FilterState& state, const std::string& path, Host& host) {
  Reader(state, path, host).read();
}

}  // namespace orbenal::mgf
