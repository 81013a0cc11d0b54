#pragma once

// Which processor-specific paths this build has; each sits under its macro with a
// plain loop that gives the same results in the #else, as fast_float does. The build
// option ORBENAL_SIMD=OFF (ORBENAL_NO_SIMD) leaves only the plain loops.

#if !defined(ORBENAL_NO_SIMD) && defined(__x86_64__) && defined(__SSE2__)
#define ORBENAL_SSE2 1   // every x86-64 processor has it
#define ORBENAL_SSSE3 1  // chosen at run time: core::haveSsse3()
#else
#define ORBENAL_SSE2 0
#define ORBENAL_SSSE3 0
#endif
