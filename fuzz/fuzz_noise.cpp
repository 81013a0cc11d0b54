// The noise profiler's line reader and the whole profile.
#include "core/error.h"
#include "fuzz_support.h"
#include "noise/noise_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orbenal;
  fuzz::QuietHost host;
  const std::string path = fuzz::writeInput(data, size, "input.mgf");
  noise::NoiseState noise;
  FilterSettings settings;
  // The cutoff is given as text, the form the settings field holds.
  settings.EPersistentCutoff = "3";
  // size % 4 picks the tolerance, so inputs also reach zero and negative tolerances; a 6-byte
  // input uses 1.0.
  const float tolerances[] = {0.05f, 0.0f, 1.0f, -1.0f};
  try {
    noise::FindPersistentPeaks(noise, settings, tolerances[size % 4], {path}, host);
  } catch (const Error&) {
  }
  lists::PeakListState list;
  // Runs even when the profile threw, on whatever noise holds by then.
  noise::ProfileToExclusion(noise, settings, list, host);
  return 0;
}
