// The mzXML reader with its XML, Base64 and zlib decoding, then the whole conversion.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orbenal::fuzz::convertInput(data, size, "input.mzXML");
  return 0;
}
