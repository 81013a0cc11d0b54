#pragma once

// ORBENAL_ASSERT(condition): checks a promise of the code's own (a slot inside its
// array, a write inside its room) in the debug, sanitizer and fuzz builds, which
// define ORBENAL_CHECKS, and stops there with the place; release builds leave it out,
// since these sit in the innermost loops. Never a check of input: bad input is an
// Error.

#include <cstdio>
#include <cstdlib>

#ifdef ORBENAL_CHECKS
#define ORBENAL_ASSERT(condition) \
  ((condition) ? void() : ::orbenal::core::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define ORBENAL_ASSERT(condition) static_cast<void>(sizeof(condition))  // not evaluated
#endif

namespace orbenal::core {

[[noreturn]] inline void assertionFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace orbenal::core
