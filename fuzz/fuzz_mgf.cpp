// The MGF/MGX reader and a whole filter run with the default options on what it read.
#include "core/error.h"
#include "filter/run.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orbenal;
  fuzz::QuietHost host;
  const std::string path = fuzz::writeInput(data, size, "input.mgf");
  FilterState state;
  lists::PeakListState list;
  FilterSettings settings;
  settings.RbMGX = size % 2 == 0;  // both writers
  settings.RbMGF = !settings.RbMGX;
  try {
    filter::BStartClick(state, settings, list, {path}, host);
  } catch (const Error&) {
  }
  return 0;
}
