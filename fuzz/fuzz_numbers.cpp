// The conversions on any text, and the round trips of the number formats: what the
// writers write reads back to the value (or, for the rounding patterns, to text that
// formats the same again). Both readers of the usual peak line agree.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "core/numbers.h"
#include "core/numbers_ssse3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orbenal::core;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lenientInt(text);
  lenientFloat(text);
  try {
    strictInt(text);
  } catch (const orbenal::Error&) {
  }
  try {
    strictDouble(text);
  } catch (const orbenal::Error&) {
  }
#if ORBENAL_SSSE3
  if (size >= 36 && haveSsse3()) {
    double first = 0;
    double second = 0;
    double firstAgain = 0;
    double secondAgain = 0;
    const char* end = parseShortNumberPair(text.data(), first, second);
    if (ssse3::parseShortNumberPair(text.data(), firstAgain, secondAgain) != end) std::abort();
    if (end != nullptr && (first != firstAgain || second != secondAgain)) std::abort();
  }
#endif
  if (size < sizeof(float)) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value)) return 0;
  if (strictSingle(shortestText(value)) != value) std::abort();
  if (toSingle(strictDouble(generalText(value))) != value) std::abort();
  for (int decimals = 2; decimals <= 5; ++decimals) {
    std::string fast;
    appendPattern(fast, value, decimals);
    if (fast != patternText(static_cast<double>(value), decimals)) std::abort();
    const double back = fast.empty() ? 0 : strictDouble(fast);
    if (patternText(back, decimals) != fast) std::abort();
    if (std::fabs(back - value) >
        0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(value) * 1e-15) {
      std::abort();
    }
  }
  return 0;
}
