// Times the converter's readers alone (no post-processing, no writing) on mzXML and
// mzML files: median of 5 runs each of the CPU time of the reading thread, which a
// busy machine disturbs less than the wall time, as MB/s of input and MB/s of peak
// data (8 bytes a peak: two 32-bit values, what the generated files encode).
//
//   orbenal_converter_readers FILE...

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/mzml_reader.h"
#include "convert/mzxml_reader.h"
#include "core/file_names.h"
#include "quiet_host.h"

namespace {

using orbenal::bench::QuietHost;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orbenal;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const bool mzml = core::lowerExtension(core::withoutGzipSuffix(path)) == ".mzml";
    std::vector<double> times;
    size_t peaks = 0;
    for (int run = 0; run < 5; ++run) {
      convert::ConverterState state;
      QuietHost host;
      const double start = threadSeconds();
      (mzml ? convert::LoadMZML : convert::LoadMZXML)(state, path, host);
      times.push_back(threadSeconds() - start);
      peaks = 0;
      for (const convert::LTscan& scan : state.LScanTable) {
        peaks += scan.PeakMZ.empty() ? 0 : scan.PeakMZ.size() - 1;
      }
    }
    std::sort(times.begin(), times.end());
    const double seconds = times[2];
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::printf("%-48s %5.0f MB: median %.3f s CPU  %6.1f MB/s  %6.1f MB/s of peaks\n",
                std::filesystem::path(path).filename().c_str(), megabytes, seconds,
                megabytes / seconds, static_cast<double>(peaks) * 8 / 1e6 / seconds);
  }
  return 0;
}
