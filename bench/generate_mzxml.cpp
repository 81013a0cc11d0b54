// Writes a large mzXML file for the benchmarks: survey scans each followed by MS/MS
// scans, 32-bit network-order peaks in Base64, plain or zlib-compressed. The same
// seed gives the same file.
//
//   orbenal_generate_mzxml OUTPUT [SCANS] [zlib]

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/base64.h"

namespace {

void appendBigEndian(std::string& bytes, float value) {
  uint32_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  raw = __builtin_bswap32(raw);
  bytes.append(reinterpret_cast<const char*>(&raw), sizeof raw);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orbenal_generate_mzxml OUTPUT [SCANS] [zlib]\n");
    return 2;
  }
  const long scans = argc > 2 ? std::atol(argv[2]) : 60000;
  const bool zlib = argc > 3 && std::strcmp(argv[3], "zlib") == 0;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::mt19937_64 random(1);
  std::uniform_int_distribution<int> msmsPeaks(100, 400), charge(2, 4);
  std::uniform_real_distribution<double> unit(0, 1);
  std::lognormal_distribution<double> intensity(8.5, 1.4);
  std::fprintf(
      out, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<mzXML>\n<msRun scanCount=\"%ld\">\n",
      scans);
  long survey = 0;
  std::vector<float> mzs;
  std::string bytes;
  for (long n = 1; n <= scans; ++n) {
    const bool isSurvey = n % 10 == 1;
    if (isSurvey) survey = n;
    const int z = charge(random);
    const double precursor = 350 + unit(random) * 1150;
    mzs.resize(static_cast<size_t>(isSurvey ? 1000 : msmsPeaks(random)));
    const double top = isSurvey ? 2000 : precursor * z;
    for (float& mz : mzs) mz = static_cast<float>(100 + unit(random) * (top - 100));
    std::sort(mzs.begin(), mzs.end());
    bytes.clear();
    for (float mz : mzs) {
      appendBigEndian(bytes, mz);
      appendBigEndian(bytes, static_cast<float>(intensity(random)));
    }
    if (zlib) {
      uLongf size = compressBound(bytes.size());
      std::string packed(size, '\0');
      compress(reinterpret_cast<Bytef*>(packed.data()), &size,
               reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
      packed.resize(size);
      bytes = packed;
    }
    std::fprintf(out,
                 "<scan num=\"%ld\"\n msLevel=\"%d\"\n peaksCount=\"%zu\"\n polarity=\"+\"\n"
                 " retentionTime=\"PT%.4fS\"\n basePeakMz=\"%.4f\"\n basePeakIntensity=\"%.1f\"\n"
                 " totIonCurrent=\"%.1f\">\n",
                 n, isSurvey ? 1 : 2, mzs.size(), 60 + n * 0.2, mzs[mzs.size() / 2], 1e5 + n,
                 1e7 + n);
    if (!isSurvey) {
      std::fprintf(out,
                   "<precursorMz precursorScanNum=\"%ld\" precursorIntensity=\"%.1f\" "
                   "precursorCharge=\"%d\" activationMethod=\"CID\">%.5f</precursorMz>\n",
                   survey, intensity(random) * 10, z, precursor);
    }
    std::fprintf(out,
                 "<peaks precision=\"32\" byteOrder=\"network\" "
                 "pairOrder=\"m/z-int\"%s>%s</peaks>\n</scan>\n",
                 zlib ? " compressionType=\"zlib\"" : "",
                 orbenal::convert::encodeBase64(bytes).c_str());
  }
  std::fputs("</msRun>\n</mzXML>\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
