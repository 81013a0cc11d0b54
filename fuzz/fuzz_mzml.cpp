// The mzML reader with its XML, Base64, zlib and Numpress decoding, then the whole
// conversion.
#include "convert/conversion_run.h"
#include "core/error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orbenal;
  fuzz::QuietHost host;
  const std::string path = fuzz::writeInput(data, size, "input.mzML");
  convert::ConverterState state;
  convert::ConverterSettings settings;
  try {
    convert::BatchConvert(state, settings, {path}, host);
  } catch (const Error&) {
  }
  return 0;
}
