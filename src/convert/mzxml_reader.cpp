/*
 * Streams an mzXML file into LScanTable: every scan element, nested or not, appends a slot filled
 * from its attributes. The text of precursorMz and peaks elements inside the innermost open scan
 * is captured and read when the element ends. Peaks are Base64-decoded and, when needed,
 * zlib-inflated within a limit taken from the declared peak count, then split into alternating m/z
 * and intensity values. Line endings are counted from the raw chunks alongside parsing. Errors
 * carry the file, the XML line and the number of the innermost open scan.
 */
#include "convert/mzxml_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "convert/base64.h"
#include "convert/document_load.h"
#include "convert/inflater.h"
#include "convert/xml_reader.h"
#include "convert/xml_values.h"
#include "core/error.h"
#include "core/input_stream.h"
#include "core/numbers.h"
#include "core/text.h"

namespace orbenal::convert {
namespace {

// Drops every character except digits, so "+12 " becomes "12" and "1.5" becomes "15".
std::string decimalDigits(std::string_view value) {
  std::string digits;
  for (char c : value) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

int32_t digitsNumber(std::string_view value) { return core::strictInt(decimalDigits(value)); }

// Surrounding XML whitespace is trimmed before the strict parse.
double number(std::string_view value) { return core::strictDouble(trimXmlSpace(value)); }

double numberWithComma(std::string_view value) { return number(core::CommaToPoint(value)); }

// The layout of one peaks element.
struct PeaksFormat {
  int precision = 0;  // bits per value; 0: none declared, no peaks
  bool littleEndian = false;
  bool zlib = false;
  // Any pairOrder or contentType other than "m/z-int" clears this, and readPeaks then skips the
  // peaks.
  bool mzIntensityPairs = true;
};

// memcpy reads the value from possibly unaligned bytes and then reinterprets its bits; the bytes
// are swapped unless the data is declared little-endian.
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
  // An odd count leaves the last peak's intensity at 0; e.g. 5 values give 3 peaks in arrays of 4
  // elements, and PeakIntensity[3] stays 0.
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

  // Errors without a source place, such as those from readPeaks and the number parsers, are
  // rethrown through fail to add the file, line and scan; errors that already have a place pass
  // through unchanged.
  void read() {
    core::InputStream file(path_);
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
  // Names the innermost open scan by the Scanno its slot holds at that moment.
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

  // Every scan element opens a slot, nested or not; other elements matter only inside an open
  // scan.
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

  // Any end tag stops capturing, so text is taken only up to the first end tag after precursorMz
  // or peaks opened.
  void endElement(std::string_view name) override {
    LTscan* scan = currentScan();
    if (name == "scan") {
      // The innermost scan closes, and its slot stays in the table.
      openScans_.pop_back();
    } else if (scan != nullptr && name == "precursorMz" && capturing_) {
      const std::string_view value = trimXmlSpace(text_);
      // Empty text leaves a precursor m/z of 0.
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
    // The enclosing scan's number is read before this scan is pushed onto openScans_, because
    // after that currentScan would return the new scan itself. It is 0 at the top level.
    const int32_t enclosing = currentScan() == nullptr ? 0 : currentScan()->Scanno;
    state_.LScanTable.emplace_back();
    state_.LScanIndex = static_cast<int64_t>(state_.LScanTable.size()) - 1;
    // Indices are kept rather than pointers because emplace_back may reallocate the table.
    openScans_.push_back(static_cast<size_t>(state_.LScanIndex));
    LTscan& scan = state_.LScanTable.back();
    scan.ParentScan = enclosing;  // a nested scan's parent, unless its precursor says
    for (const auto& [key, value] : attributes) {
      // Absent values are skipped, which leaves the slot's defaults in place.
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
    host_.processPendingMessages();
  }

  // Commas become points first. Text shaped as a duration, such as "PT12.5S", gives 12.5 seconds;
  // any other text must be a plain number.
  static double retentionSeconds(std::string_view value) {
    const std::string text = core::CommaToPoint(trimXmlSpace(value));
    double seconds;
    if (durationSeconds(text, seconds)) return seconds;
    return number(text);
  }

  // precursorScanNum overrides the enclosing scan that startScan set as parent.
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
    // These errors carry no place; read() adds the file, line and scan.
    if (!decodeBase64(text_, bytes_)) throw Error("peaks are not Base64");
    const size_t size = format_.precision / 8;
    std::string_view data = bytes_;
    // Empty decoded content is not inflated.
    if (format_.zlib && !bytes_.empty()) {
      // The limit is the declared peak count times two values times the value size; e.g. 100 peaks
      // at 32 bits allow 800 bytes, and a negative count allows none.
      const size_t declared = static_cast<size_t>(std::max(scan.Peakscount, 0));
      const Inflater::Outcome outcome = inflater_.inflate(bytes_, declared * 2 * size, data);
      if (outcome == Inflater::Outcome::kBadData) throw Error("bad zlib data in peaks");
      if (outcome == Inflater::Outcome::kBeyondLimit) {
        throw Error("zlib peaks hold more than the " + std::to_string(declared) +
                    " peaks declared");
      }
    }
    // E.g. 10 bytes of 32-bit values fail here.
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
    // Blocks of at most 255 bytes keep the uint8_t counters from overflowing.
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
    // A CR that ended the previous chunk and an LF that starts this one were counted as two ends,
    // so one is taken back. Pairs inside the chunk are taken back below; e.g. "a", CR, LF, "b", LF
    // counts 3 ends minus one pair, giving 2.
    if (lastByte_ == '\r' && data[0] == '\n') --ends_;
    const std::string_view text(data, size);
    for (size_t found = text.find("\r\n"); found != std::string_view::npos;
         found = text.find("\r\n", found + 2)) {
      --ends_;
    }
    lastByte_ = data[size - 1];
  }

  int64_t lineCount() const {
    // A last line without an ending counts as one more line; lastByte_ is 0 before any input.
    const bool openLine = lastByte_ != 0 && lastByte_ != '\n' && lastByte_ != '\r';
    return ends_ + (openLine ? 1 : 0);
  }

  ConverterState& state_;
  const std::string& path_;
  Host& host_;
  XmlReader xml_;
  // Table indices of the open scans, innermost last.
  std::vector<size_t> openScans_;
  bool capturing_ = false;
  std::string text_;
  std::string bytes_;
  Inflater inflater_;
  PeaksFormat format_;
  // Every scan element seen, as reported by scans().
  int64_t scanElements_ = 0;
  // Line endings so far, with each CR LF counted once.
  int64_t ends_ = 0;
  char lastByte_ = 0;
};

}  // namespace

// Reads an optional minus sign, then P, then parts of a number and a letter: Y, M and D before T,
// and H, M and S after it. A year counts as 365 days and a month as 30. E.g. "PT1M30S" gives 90
// and "-P1D" gives -86400. Any other text returns false, and so do "P" or "PT" alone, which have
// no parts.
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
    // A second T fails, because it is then read as a number.
    if (text[i] == 'T' && !inTime) {
      inTime = true;
      ++i;
      continue;
    }
    double value;
    const char* start = text.data() + i;
    const char* after = core::parseUnsignedNumber(start, text.data() + text.size(), value);
    // Fails when there is no number here, or when a number has no unit letter after it.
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
  loadDocument<MzXmlReader>(state, path, host, "Loading MZXML file");
}

}  // namespace orbenal::convert
