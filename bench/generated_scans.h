// The scans the benchmark's mzXML and mzML generators write: survey scans of 1000
// peaks each followed by nine MS/MS scans of 100 to 400, 32-bit values. Both files
// of the same size hold the same scans, so that their readers can be compared per
// peak. The same seed gives the same scans.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace orbenal::bench {

struct GeneratedScan {
  long number = 0;
  bool survey = false;
  long surveyNumber = 0;  // the last survey scan, this one's parent
  int charge = 0;
  double precursor = 0;
  double precursorIntensity = 0;
  std::vector<float> mzs;  // ascending
  std::vector<float> intensities;
};

class ScanGenerator {
 public:
  const GeneratedScan& next() {
    scan_.number += 1;
    scan_.survey = scan_.number % 10 == 1;
    if (scan_.survey) scan_.surveyNumber = scan_.number;
    scan_.charge = charge_(random_);
    scan_.precursor = 350 + unit_(random_) * 1150;
    scan_.mzs.resize(static_cast<size_t>(scan_.survey ? 1000 : msmsPeaks_(random_)));
    const double top = scan_.survey ? 2000 : scan_.precursor * scan_.charge;
    for (float& mz : scan_.mzs) mz = static_cast<float>(100 + unit_(random_) * (top - 100));
    std::sort(scan_.mzs.begin(), scan_.mzs.end());
    scan_.intensities.resize(scan_.mzs.size());
    for (float& intensity : scan_.intensities) intensity = static_cast<float>(intensity_(random_));
    scan_.precursorIntensity = scan_.survey ? 0 : intensity_(random_) * 10;
    return scan_;
  }

 private:
  std::mt19937_64 random_{1};
  std::uniform_int_distribution<int> msmsPeaks_{100, 400};
  std::uniform_int_distribution<int> charge_{2, 4};
  std::uniform_real_distribution<double> unit_{0, 1};
  std::lognormal_distribution<double> intensity_{8.5, 1.4};
  GeneratedScan scan_;
};

// A generator's command line, "NAME OUTPUT [SCANS] [zlib]", and its open output;
// out is null (and the reason printed) when there is none.
struct GeneratorRun {
  std::FILE* out = nullptr;
  long scans = 60000;
  bool zlib = false;
};

inline GeneratorRun startGeneratorRun(int argc, char** argv) {
  GeneratorRun run;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT [SCANS] [zlib]\n", argv[0]);
    return run;
  }
  if (argc > 2) run.scans = std::atol(argv[2]);
  run.zlib = argc > 3 && std::strcmp(argv[3], "zlib") == 0;
  run.out = std::fopen(argv[1], "wb");
  if (run.out == nullptr) std::perror(argv[1]);
  return run;
}

// zlib's stream of the bytes.
inline std::string zlibCompressed(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  packed.resize(size);
  return packed;
}

}  // namespace orbenal::bench
