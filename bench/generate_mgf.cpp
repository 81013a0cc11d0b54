// Writes a large, realistic MGF file for the benchmarks: MS/MS scans with a title,
// retention time, precursor m/z and intensity, charge, scan number and 100 to 400
// peaks in ascending m/z. The same seed gives the same file.
//
//   orbenal_generate_mgf OUTPUT [SCANS] [SEED] [MIN_PEAKS MAX_PEAKS]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: orbenal_generate_mgf OUTPUT [SCANS] [SEED] [MIN_PEAKS MAX_PEAKS]\n");
    return 2;
  }
  const long scans = argc > 2 ? std::atol(argv[2]) : 20000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 1;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::mt19937_64 random(seed);
  const int minPeaks = argc > 5 ? std::atoi(argv[4]) : 100;
  const int maxPeaks = argc > 5 ? std::atoi(argv[5]) : 400;
  std::uniform_int_distribution<int> peakCount(minPeaks, maxPeaks), charge(2, 4), decimals(1, 4);
  std::uniform_real_distribution<double> precursor(350, 1500), unit(0, 1);
  std::lognormal_distribution<double> intensity(8.5, 1.4);
  std::vector<double> mzs;
  for (long n = 1; n <= scans; ++n) {
    const int z = charge(random);
    const double mz = precursor(random);
    std::fprintf(out,
                 "BEGIN IONS\nTITLE=generated.%ld.%ld.%d File:\"generated.raw\", "
                 "NativeID:\"controllerType=0 controllerNumber=1 scan=%ld\"\n"
                 "RTINSECONDS=%.4f\nPEPMASS=%.5f %.4f\nCHARGE=%d+\nSCANS=%ld\n",
                 n, n, z, n, 60.0 + n * 0.35, mz, intensity(random) * 40, z, n);
    mzs.resize(static_cast<size_t>(peakCount(random)));
    for (double& value : mzs) value = 100 + unit(random) * (mz * z - 100);
    std::sort(mzs.begin(), mzs.end());
    for (double value : mzs)
      std::fprintf(out, "%.4f %.*f\n", value, decimals(random), intensity(random));
    std::fputs("END IONS\n\n", out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
