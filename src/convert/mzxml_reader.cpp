#include "convert/mzxml_reader.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "convert/base64.h"
#include "convert/xml_reader.h"
#include "core/error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace orbenal::convert {
namespace {

std::string_view trimXmlSpace(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Empty or only blanks: the attribute counts as absent.
bool isAbsent(std::string_view value) { return trimXmlSpace(value).empty(); }

std::string decimalDigits(std::string_view value) {
  std::string digits;
  for (char c : value) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

int32_t digitsNumber(std::string_view value) { return core::strictInt(decimalDigits(value)); }

double number(std::string_view value) { return core::strictDouble(trimXmlSpace(value)); }

double numberWithComma(std::string_view value) { return number(core::CommaToPoint(value)); }

// The layout of one peaks element.
struct PeaksFormat {
  int precision = 0;  // bits per value; 0: none declared, no peaks
  bool littleEndian = false;
  bool zlib = false;
  bool mzIntensityPairs = true;
};

// Inflates zlib data with libdeflate, which needs room for the whole result: the
// declared peak count gives the first guess, doubled until it fits.
class Inflater {
 public:
  Inflater() : decompressor_(libdeflate_alloc_decompressor()) {
    if (decompressor_ == nullptr) throw Error("out of memory");
  }
  ~Inflater() { libdeflate_free_decompressor(decompressor_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  std::string_view inflate(std::string_view compressed, size_t expected) {
    size_t room = std::max<size_t>({expected, compressed.size() * 4, 4096});
    for (;;) {
      if (out_.size() < room) out_.resize(room);
      size_t size = 0;
      const libdeflate_result result = libdeflate_zlib_decompress(
          decompressor_, compressed.data(), compressed.size(), out_.data(), out_.size(), &size);
      if (result == LIBDEFLATE_SUCCESS) return std::string_view(out_.data(), size);
      if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room > (size_t{1} << 40)) {
        throw Error("bad zlib data in peaks");
      }
      room = out_.size() * 2;
    }
  }

 private:
  libdeflate_decompressor* decompressor_;
  std::string out_;  // only grows: no zero-filling per block
};

template <typename Unsigned, typename Value>
Value valueAt(const char* bytes, bool littleEndian) {
  Unsigned raw;
  std::memcpy(&raw, bytes, sizeof raw);
  if (!littleEndian) {
    if constexpr (sizeof raw == 4) raw = __builtin_bswap32(raw);
    if constexpr (sizeof raw == 8) raw = __builtin_bswap64(raw);
  }
  Value value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

// Values alternate m/z and intensity; they go to elements 1, 2, ... of the arrays.
template <typename Unsigned, typename Value>
void decodePeaks(std::string_view bytes, bool littleEndian, LTscan& scan) {
  const size_t values = bytes.size() / sizeof(Value);
  const size_t peaks = (values + 1) / 2;
  scan.PeakMZ.assign(peaks + 1, 0.0);
  scan.PeakIntensity.assign(peaks + 1, 0.0);
  const char* p = bytes.data();
  for (size_t k = 0; k < values; ++k, p += sizeof(Value)) {
    const double value = static_cast<double>(valueAt<Unsigned, Value>(p, littleEndian));
    (k % 2 == 0 ? scan.PeakMZ : scan.PeakIntensity)[k / 2 + 1] = value;
  }
}

class MzXmlReader : public XmlHandler {
 public:
  MzXmlReader(ConverterState& state, const std::string& path, Host& host)
      : state_(state), path_(path), host_(host), xml_(*this) {}

  void read() {
    core::InputFile file(path_);
    std::string chunk(1 << 20, '\0');
    try {
      for (size_t got; (got = file.read(chunk.data(), chunk.size())) > 0;) {
        countLines(chunk.data(), got);
        xml_.feed(std::string_view(chunk.data(), got));
      }
      xml_.finish();
    } catch (const XmlReader::XmlError& e) {
      fail("XML error: " + e.message);
    } catch (const Error& e) {
      if (e.hasPlace()) throw;
      fail(e.message());
    }
  }

  int64_t lines() const { return lineCount(); }
  int64_t scans() const { return scanElements_; }

 private:
  [[noreturn]] void fail(const std::string& message) {
    std::string text = message;
    if (!openScans_.empty()) {
      text = "scan " + std::to_string(state_.LScanTable[openScans_.back()].Scanno) + ": " + text;
    }
    throw Error(text, SourcePlace{path_, xml_.line()});
  }

  LTscan* currentScan() {
    return openScans_.empty() ? nullptr : &state_.LScanTable[openScans_.back()];
  }

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "scan") return startScan(attributes);
    LTscan* scan = currentScan();
    if (scan == nullptr) return;
    if (name == "precursorMz") {
      readPrecursor(*scan, attributes);
      capture();
    } else if (name == "peaks") {
      format_ = readPeaksFormat(attributes);
      capture();
    }
  }

  void endElement(std::string_view name) override {
    LTscan* scan = currentScan();
    if (name == "scan") {
      openScans_.pop_back();
    } else if (scan != nullptr && name == "precursorMz" && capturing_) {
      const std::string_view value = trimXmlSpace(text_);
      scan->PrecursorMZ = value.empty() ? 0 : number(value);
    } else if (scan != nullptr && name == "peaks" && capturing_) {
      readPeaks(*scan);
    }
    capturing_ = false;
  }

  void text(std::string_view text) override {
    if (capturing_) text_.append(text);
  }

  void capture() {
    capturing_ = true;
    text_.clear();
  }

  void startScan(const XmlAttributes& attributes) {
    ++scanElements_;
    const int32_t enclosing = currentScan() == nullptr ? 0 : currentScan()->Scanno;
    state_.LScanTable.emplace_back();
    state_.LScanIndex = static_cast<int64_t>(state_.LScanTable.size()) - 1;
    openScans_.push_back(static_cast<size_t>(state_.LScanIndex));
    LTscan& scan = state_.LScanTable.back();
    scan.ParentScan = enclosing;  // a nested scan's parent, unless its precursor says
    for (const auto& [key, value] : attributes) {
      if (isAbsent(value)) continue;
      if (key == "num")
        scan.Scanno = digitsNumber(value);
      else if (key == "msLevel")
        scan.MSLevel = digitsNumber(value);
      else if (key == "peaksCount")
        scan.Peakscount = digitsNumber(value);
      else if (key == "polarity")
        scan.Polarity = std::string(1, value.front());
      else if (key == "retentionTime")
        scan.RETNtime = retentionSeconds(value);
      else if (key == "basePeakMz")
        scan.BasePeakMZ = numberWithComma(value);
      else if (key == "basePeakIntensity")
        scan.BasePeakIntensity = numberWithComma(value);
      else if (key == "totIonCurrent")
        scan.TotalIonCount = roundedCount(numberWithComma(value));
    }
    host_.stopIfRequested();
  }

  static double retentionSeconds(std::string_view value) {
    const std::string text = core::CommaToPoint(trimXmlSpace(value));
    double seconds;
    if (durationSeconds(text, seconds)) return seconds;
    return number(text);
  }

  static int64_t roundedCount(double value) {
    const double rounded = core::nearestInt(value);
    if (rounded >= 9.2e18) return INT64_MAX;
    if (rounded <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(rounded);
  }

  static void readPrecursor(LTscan& scan, const XmlAttributes& attributes) {
    for (const auto& [key, value] : attributes) {
      if (isAbsent(value)) continue;
      if (key == "precursorScanNum")
        scan.ParentScan = core::strictInt(trimXmlSpace(value));
      else if (key == "precursorIntensity")
        scan.PrecursorIntensity = number(value);
      else if (key == "precursorCharge")
        scan.PrecursorCharge = digitsNumber(value);
      else if (key == "activationMethod")
        scan.FragType = std::string(trimXmlSpace(value));
    }
  }

  static PeaksFormat readPeaksFormat(const XmlAttributes& attributes) {
    PeaksFormat format;
    for (const auto& [key, raw] : attributes) {
      const std::string_view value = trimXmlSpace(raw);
      if (key == "precision")
        format.precision = value == "32" ? 32 : value == "64" ? 64 : 0;
      else if (key == "byteOrder")
        format.littleEndian = value.substr(0, 6) == "little";
      else if (key == "compressionType")
        format.zlib = value == "zlib";
      else if (key == "pairOrder" || key == "contentType")
        format.mzIntensityPairs = value == "m/z-int";
    }
    return format;
  }

  void readPeaks(LTscan& scan) {
    if (format_.precision == 0 || !format_.mzIntensityPairs) return;
    if (!decodeBase64(text_, bytes_)) throw Error("peaks are not Base64");
    const size_t size = format_.precision / 8;
    std::string_view data = bytes_;
    if (format_.zlib && !bytes_.empty()) {
      const size_t expected = static_cast<size_t>(std::max(scan.Peakscount, 0)) * 2 * size;
      data = inflater_.inflate(bytes_, expected);
    }
    if (data.size() % size != 0) {
      throw Error("peaks of " + std::to_string(data.size()) + " bytes are not a whole number of " +
                  std::to_string(format_.precision) + "-bit values");
    }
    if (format_.precision == 32) {
      decodePeaks<uint32_t, float>(data, format_.littleEndian, scan);
    } else {
      decodePeaks<uint64_t, double>(data, format_.littleEndian, scan);
    }
  }

  // Lines end at CR LF, LF or CR: LF and CR counted in blocks, pairs found apart.
  void countLines(const char* data, size_t size) {
    if (size == 0) return;
    for (size_t block = 0; block < size; block += 255) {
      const size_t length = std::min<size_t>(255, size - block);
      uint8_t lineFeeds = 0;
      uint8_t carriageReturns = 0;
      for (size_t i = block; i < block + length; ++i) {
        lineFeeds += data[i] == '\n';
        carriageReturns += data[i] == '\r';
      }
      ends_ += lineFeeds + carriageReturns;
    }
    if (lastByte_ == '\r' && data[0] == '\n') --ends_;
    const std::string_view text(data, size);
    for (size_t found = text.find("\r\n"); found != std::string_view::npos;
         found = text.find("\r\n", found + 2)) {
      --ends_;
    }
    lastByte_ = data[size - 1];
  }

  int64_t lineCount() const {
    const bool openLine = lastByte_ != 0 && lastByte_ != '\n' && lastByte_ != '\r';
    return ends_ + (openLine ? 1 : 0);
  }

  ConverterState& state_;
  const std::string& path_;
  Host& host_;
  XmlReader xml_;
  std::vector<size_t> openScans_;
  bool capturing_ = false;
  std::string text_;
  std::string bytes_;
  Inflater inflater_;
  PeaksFormat format_;
  int64_t scanElements_ = 0;
  int64_t ends_ = 0;
  char lastByte_ = 0;
};

}  // namespace

bool durationSeconds(std::string_view text, double& seconds) {
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  if (i >= text.size() || text[i] != 'P') return false;
  ++i;
  bool inTime = false;
  bool any = false;
  seconds = 0;
  while (i < text.size()) {
    if (text[i] == 'T' && !inTime) {
      inTime = true;
      ++i;
      continue;
    }
    double value;
    const char* start = text.data() + i;
    const char* after = core::parseUnsignedNumber(start, text.data() + text.size(), value);
    if (after == start || after == text.data() + text.size()) return false;
    i += static_cast<size_t>(after - start);
    const char unit = text[i++];
    if (!inTime && unit == 'D')
      seconds += value * 86400;
    else if (!inTime && unit == 'Y')
      seconds += value * 365 * 86400;
    else if (!inTime && unit == 'M')
      seconds += value * 30 * 86400;
    else if (inTime && unit == 'H')
      seconds += value * 3600;
    else if (inTime && unit == 'M')
      seconds += value * 60;
    else if (inTime && unit == 'S')
      seconds += value;
    else
      return false;
    any = true;
  }
  if (negative) seconds = -seconds;
  return any;
}

void LoadMZXML(ConverterState& state, const std::string& path, Host& host) {
  host.log("Loading MZXML file");
  state.LScanTable.assign(1, LTscan{});  // slot 0 is never filled
  state.LScanIndex = 0;
  MzXmlReader reader(state, path, host);
  reader.read();
  host.log("File: " + path);
  host.log("Lines: " + std::to_string(reader.lines()));
  host.log("Scans: " + std::to_string(reader.scans()));
  host.log("all done");
  host.progress(0, 0);
}

}  // namespace orbenal::convert
