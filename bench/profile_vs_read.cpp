// Times the noise profile of an MGF file against one plain read of it by the filter's
// reader, in one process: median of 5 runs each, and their ratio.
//
//   orbenal_profile_bench FILE

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/scan_table.h"
#include "mgf/reader.h"
#include "noise/noise_profile.h"
#include "quiet_host.h"

namespace {

using orbenal::bench::QuietHost;

template <typename F>
double medianSeconds(F f) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orbenal_profile_bench FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  QuietHost host;
  const double read = medianSeconds([&] {
    orbenal::FilterState state;
    orbenal::mgf::LoadMGX(state, path, host);
  });
  const double profile = medianSeconds([&] {
    orbenal::noise::NoiseState noise;
    orbenal::noise::FindPersistentPeaks(noise, orbenal::FilterSettings{}, 0.05f, {path}, host);
  });
  orbenal::noise::NoiseState noise;
  orbenal::noise::CreateUberscan(noise, 0.05f, {path}, host);
  const size_t bins = noise.Uberscan.Peak.size();
  std::printf("read %.3f s, profile %.3f s (%zu bins), ratio %.2f\n", read, profile, bins,
              profile / read);
  return 0;
}
