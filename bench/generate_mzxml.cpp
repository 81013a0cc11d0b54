// Writes a large mzXML file for the benchmarks: survey scans each followed by MS/MS
// scans, 32-bit network-order peaks in Base64, plain or zlib-compressed. The same
// seed gives the same file.
//
//   orbenal_generate_mzxml OUTPUT [SCANS] [zlib]

#include <cstdio>
#include <cstring>
#include <string>

#include "convert/base64.h"
#include "generated_scans.h"

namespace {

// memcpy takes the float's bits without a numeric conversion; bswap32 always reverses the four
// bytes, so the result is network order on a little-endian host.
void appendBigEndian(std::string& bytes, float value) {
  uint32_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  raw = __builtin_bswap32(raw);
  bytes.append(reinterpret_cast<const char*>(&raw), sizeof raw);
}

}  // namespace

int main(int argc, char** argv) {
  const auto [out, scans, zlib] = orbenal::bench::startGeneratorRun(argc, argv);
  if (out == nullptr) return 1;
  std::fprintf(
      out, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<mzXML>\n<msRun scanCount=\"%ld\">\n",
      scans);
  orbenal::bench::ScanGenerator generator;
  // One buffer is reused for every scan and cleared at the top of each iteration.
  std::string bytes;
  for (long n = 1; n <= scans; ++n) {
    const orbenal::bench::GeneratedScan& scan = generator.next();
    bytes.clear();
    // Peaks are interleaved m/z then intensity, as pairOrder declares, 8 bytes a peak: a 1000-peak
    // survey scan gives 8000 bytes before compression.
    for (size_t k = 0; k < scan.mzs.size(); ++k) {
      appendBigEndian(bytes, scan.mzs[k]);
      appendBigEndian(bytes, scan.intensities[k]);
    }
    // The whole interleaved buffer is compressed at once, before Base64.
    if (zlib) bytes = orbenal::bench::zlibCompressed(bytes);
    // peaksCount counts pairs, not floats. retentionTime is an ISO duration in seconds, e.g.
    // PT62.0000S for scan 10.
    std::fprintf(out,
                 "<scan num=\"%ld\"\n msLevel=\"%d\"\n peaksCount=\"%zu\"\n polarity=\"+\"\n"
                 " retentionTime=\"PT%.4fS\"\n basePeakMz=\"%.4f\"\n basePeakIntensity=\"%.1f\"\n"
                 " totIonCurrent=\"%.1f\">\n",
                 n, scan.survey ? 1 : 2, scan.mzs.size(), 60 + n * 0.2,
                 scan.mzs[scan.mzs.size() / 2], 1e5 + n, 1e7 + n);
    if (!scan.survey) {
      // precursorScanNum is the last survey scan, the one scan.number % 10 == 1 set.
      std::fprintf(out,
                   "<precursorMz precursorScanNum=\"%ld\" precursorIntensity=\"%.1f\" "
                   "precursorCharge=\"%d\" activationMethod=\"CID\">%.5f</precursorMz>\n",
                   scan.surveyNumber, scan.precursorIntensity, scan.charge, scan.precursor);
    }
    std::fprintf(out,
                 "<peaks precision=\"32\" byteOrder=\"network\" "
                 "pairOrder=\"m/z-int\"%s>%s</peaks>\n</scan>\n",
                 zlib ? " compressionType=\"zlib\"" : "",
                 orbenal::convert::encodeBase64(bytes).c_str());
  }
  std::fputs("</msRun>\n</mzXML>\n", out);
  // A failed fclose makes the exit status 1.
  return std::fclose(out) == 0 ? 0 : 1;
}
