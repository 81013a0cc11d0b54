#include "convert/converted_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/line_block.h"
#include "core/numbers.h"
#include "core/output_file.h"

namespace orbenal::convert {
namespace {

// A value read from a 32-bit peak block is a single widened: the single's own
// formatting gives the same text faster. Any other value, of any size, the long way.
template <int Decimals>
char* writeValue(char* out, double value) {
  constexpr double kLargestSingle = std::numeric_limits<float>::max();
  if (value >= -kLargestSingle && value <= kLargestSingle) {  // narrowing is defined here
    const auto single = static_cast<float>(value);
    if (static_cast<double>(single) == value) return core::writePattern<Decimals>(out, single);
  }
  const std::string text = core::patternText(value, Decimals);
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// A peak line: two values, the separator and " 0" with the line end.
constexpr size_t kLongestPeakLine = 2 * core::kLongestDoublePattern + 5;

std::string f5(double value) { return core::patternText(value, 5); }

void appendScan(std::string& out, const LTscan& scan) {
  const std::string number = std::to_string(scan.Scanno);
  const std::string level = std::to_string(scan.MSLevel);
  const std::string charge = std::to_string(scan.PrecursorCharge);
  out += "BEGIN IONS\r\nSCANS=" + number + "\r\nMS LEVEL=" + level + "\r\nPOLARITY=\"" +
         scan.Polarity + "\"\r\nTITLE=Scan " + number + "; level: " + level +
         "; Precursor: " + f5(scan.PrecursorMZ) + "; Charge: " + charge + scan.Polarity +
         "\r\nRTINSECONDS=" + core::nearestIntText(scan.RETNtime) + "\r\n";
  if (scan.MSLevel == 1) {
    out += "PEPMASS=0 0\r\n";
  } else {
    // An m/z that rounds to nothing is written as 0: peers would take the intensity
    // after the blank for the m/z.
    const std::string mz = f5(scan.PrecursorMZ);
    out += "PEPMASS=" + (mz.empty() ? "0" : mz) + " " +
           core::nearestIntText(scan.PrecursorIntensity) + "\r\n";
  }
  out += "CHARGE=" + charge + "\r\nBASE PEAK=" + f5(scan.BasePeakMZ) +
         "\r\nBASE INTENSITY=" + core::nearestIntText(scan.BasePeakIntensity) +
         "\r\nTIC=" + std::to_string(scan.TotalIonCount) +
         "\r\nPARENT SCAN=" + std::to_string(scan.ParentScan) + "\r\n";
  // Each peak on its own values: above m/z 100, intensity 10 and 1 % of the highest.
  core::LineBlock lines(out);
  const size_t peaks = std::min(scan.PeakMZ.size(), scan.PeakIntensity.size());
  for (size_t j = 1; j < peaks; ++j) {
    const double mz = scan.PeakMZ[j];
    const double intensity = scan.PeakIntensity[j];
    if (!(mz > 100.0 && intensity > 10.0 && scan.RelPeakInt(j) > 1.0)) continue;
    char* end = writeValue<5>(lines.next<kLongestPeakLine>(), mz);
    *end++ = ' ';
    end = writeValue<3>(end, intensity);
    std::memcpy(end, " 0\r\n", 4);
    lines.end(end + 4);
  }
  lines.flush();
  out += "END IONS\r\n\r\n";
}

}  // namespace

void BatchSave(const ConverterState& state, const std::string& inputPath, Host& host) {
  if (inputPath.empty()) return;
  const std::string path = inputPath + ".MGX";
  host.log("saving file as: " + path);
  // Slot 0 holds no scan; any other slot without an MS level is a scan element the file
  // gave none, which is not written, but said.
  const auto withoutLevel =
      std::count_if(state.LScanTable.begin() + (state.LScanTable.empty() ? 0 : 1),
                    state.LScanTable.end(), [](const LTscan& scan) { return scan.MSLevel <= 0; });
  if (withoutLevel > 0) {
    host.log("Skipped " + std::to_string(withoutLevel) + " scans without an MS level");
  }
  core::OutputFile file(path);
  const int maximum = static_cast<int>(state.LScanTable.size()) - 1;
  host.progress(0, maximum);
  for (size_t s = 1; s < state.LScanTable.size(); ++s) {
    const LTscan& scan = state.LScanTable[s];
    if (scan.MSLevel <= 0) continue;
    appendScan(file.buffer(), scan);
    file.flushIfFull();
    host.progress(static_cast<int>(s), maximum);
    if (s % 100 == 0) host.processPendingMessages();
  }
  file.commit();
  host.progress(0, maximum);
}

}  // namespace orbenal::convert
