#pragma once

// The usual peak line read sixteen bytes at a time, for processors with SSSE3; the
// same results as parseShortNumberPair. Functions here may only run once
// haveSsse3() has said yes, in builds where ORBENAL_SSSE3 is set.

#include "core/simd.h"

#if ORBENAL_SSSE3

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "core/numbers.h"

namespace orbenal::core {

inline bool haveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}

namespace ssse3 {

// For w whole and f fraction digits from byte 0 (the point between them at byte w),
// the shuffle that moves the digits to the end of sixteen bytes, zeros before them.
constexpr std::array<std::array<int8_t, 16>, 64> makeDigitGathers() {
  std::array<std::array<int8_t, 16>, 64> gathers{};
  for (int w = 0; w < 8; ++w) {
    for (int f = 0; f < 8; ++f) {
      std::array<int8_t, 16>& gather = gathers[8 * static_cast<size_t>(w) + static_cast<size_t>(f)];
      const int count = w + f;
      for (int j = 0; j < 16; ++j) {
        const int digit = j - (16 - count);
        gather[static_cast<size_t>(j)] =
            digit < 0 ? int8_t{-128} : static_cast<int8_t>(digit < w ? digit : digit + 1);
      }
    }
  }
  return gathers;
}

alignas(16) inline constexpr std::array<std::array<int8_t, 16>, 64> kDigitGathers =
    makeDigitGathers();

// Bit k set when byte k of the sixteen at p is a decimal digit; digits holds the bytes
// minus '0'.
[[gnu::target("ssse3")]] inline uint32_t digitMask(const char* p, __m128i& digits) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits);
  return static_cast<uint32_t>(_mm_movemask_epi8(isDigit));
}

// A short number at p (fewer than eight digits on either side of an optional point,
// no exponent, a digit first); returns its end or nullptr. Needs 16 readable bytes.
[[gnu::target("ssse3")]] inline const char* parseShortNumber(const char* p, double& value) {
  __m128i digits;
  const uint32_t mask = digitMask(p, digits);
  const int whole = __builtin_ctz(~mask);  // below 16: bit 16 of ~mask is set
  if (whole == 0 || whole >= 8) return nullptr;
  int fraction = 0;
  int end = whole;
  if (p[whole] == '.') {
    fraction = __builtin_ctz(~(mask >> (whole + 1)));
    if (fraction >= 8) return nullptr;
    end += 1 + fraction;
  }
  const __m128i gather =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kDigitGathers[8 * whole + fraction].data()));
  const __m128i aligned = _mm_shuffle_epi8(digits, gather);
  // Pairs of digits, then groups of four, then of eight, each step on all lanes.
  const __m128i pairs = _mm_maddubs_epi16(aligned, _mm_set1_epi16(0x010a));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
  const uint64_t mantissa = (both & 0xffffffff) * 100000000 + (both >> 32);
  // At most 14 digits: exact as a double, and one exact division rounds correctly.
  value = static_cast<double>(mantissa) / kExactPow10[fraction];
  return p + end;
}

// The usual peak line: two short numbers, one blank or tab between them, then CR or LF.
// Returns where the line end is, or nullptr for any other text. Needs 36 readable bytes.
[[gnu::target("ssse3")]] inline const char* parseShortNumberPair(const char* p, double& first,
                                                                 double& second) {
  const char* q = parseShortNumber(p, first);
  if (q == nullptr || (*q != ' ' && *q != '\t')) return nullptr;
  q = parseShortNumber(q + 1, second);
  return q != nullptr && (*q == '\n' || *q == '\r') ? q : nullptr;
}

}  // namespace ssse3
}  // namespace orbenal::core

#endif  // ORBENAL_SSSE3
