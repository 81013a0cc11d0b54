#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one place where text becomes a number and a number becomes text. Every
// conversion uses '.' as the decimal point, whatever the locale.
namespace orbenal::core {

// Never fails: skips leading blanks, reads a sign and decimal digits (or hexadecimal
// digits after "$", "x", "X", "0x", "0X") up to the first other character. A digit
// that would overflow 32 bits ends the read. No digits: 0.
int32_t lenientInt(std::string_view text);

// Never fails: skips leading blanks, reads sign, digits, '.' and digits, and an
// exponent when digits follow it. Nothing read: 0. Overflow saturates.
double lenientFloat(std::string_view text);

// The whole text, blanks around it allowed, must be a 32-bit decimal integer;
// otherwise throws "'<text>' is not a valid integer value".
int32_t strictInt(std::string_view text);

// The whole text, blanks around it allowed, must be a decimal number in range;
// otherwise throws "'<text>' is not a valid floating point value".
double strictDouble(std::string_view text);
float strictSingle(std::string_view text);

// The strict conversions without the error, for callers that only ask whether a text
// is a number (an exception costs a microsecond or more, a line of input far less).
std::optional<int32_t> tryStrictInt(std::string_view text);
std::optional<double> tryStrictDouble(std::string_view text);

// As the strict conversions, but an empty or all-blank/tab text reads as 0.
float strictSingleOrZero(std::string_view text);
int32_t strictIntOrZero(std::string_view text);

// From here on a double rounds to infinity as a single.
inline constexpr double kSingleLimit = 3.4028235677973366e38;

// Narrows to single precision; values beyond its range saturate at its largest value.
inline float toSingle(double value) {
  if (value >= kSingleLimit) return 3.40282347e38f;
  if (value <= -kSingleLimit) return -3.40282347e38f;
  return static_cast<float>(value);
}

// Reads digits, '.', digits and an exponent with digits from p on (no sign, no blanks)
// into value, correctly rounded (infinity when it overflows); returns where the number
// ends (p when it has no digits, value 0).
inline const char* parseUnsignedNumber(const char* p, const char* end, double& value);

// The same for any number of digits, by fast_float.
double parseLongNumber(const char* first, const char* last);

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double nearestInt(double value);

// Appends the nearest integer of value in decimal, exact at any magnitude.
void appendNearestInt(std::string& out, double value);
std::string nearestIntText(double value);

// The '#.##' ... '#.#####' patterns: at most `decimals` places, rounded half away
// from zero, no trailing zeros, no digit before the point below 1, empty for a value
// that rounds to 0.
void appendPattern(std::string& out, double value, int decimals);
void appendPattern(std::string& out, float value, int decimals);  // fast, same result
// The longest pattern of a double: a sign and 309 whole digits (so large a value keeps
// no fraction).
inline constexpr size_t kLongestDoublePattern = 310;
// The same into a buffer of at least kPatternBufferSize chars; returns the end.
inline constexpr size_t kPatternBufferSize = 64;
char* writePattern(char* out, float value, int decimals);
template <int Decimals>
inline char* writePattern(char* out, float value);  // the same with the places known
std::string patternText(double value, int decimals);

// The shortest decimal text that reads back to the same single ("445.12").
std::string shortestText(float value);

// Up to 15 significant digits, no trailing zeros, fixed notation up to 15 integer
// digits, beyond that the exponent form "1E+15".
std::string generalText(double value);

// Inline so that the readers' and writers' inner loops can use them without a call.

inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool isDecimalDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline constexpr uint64_t kAsciiZeros = 0x3030303030303030;

// How many of the eight bytes of chunk (text order) lead as decimal digits.
inline int leadingDigitCount(uint64_t chunk) {
  const uint64_t offsets = chunk - kAsciiZeros;  // exact up to the first byte below '0'
  const uint64_t others = (offsets | (offsets + 0x7676767676767676)) & 0x8080808080808080;
  return others == 0 ? 8 : __builtin_ctzll(others) / 8;
}

// The value of the first count (0 to 8) digits of chunk, converted all at once.
inline uint64_t leadingDigitsValue(uint64_t chunk, int count) {
  // The digits right-aligned behind '0's; each shift is done in two halves so that
  // shifting out all 64 bits stays defined.
  const int dropped = 4 * (8 - count);
  const int kept = 4 * count;
  uint64_t value =
      (((chunk << dropped) << dropped) | ((kAsciiZeros >> kept) >> kept)) - kAsciiZeros;
  value = value * 10 + (value >> 8);
  value = (((value & 0x000000FF000000FF) * 0x000F424000000064) +
           (((value >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
          32;
  return value & 0xffffffff;
}

inline constexpr uint64_t kPow10Integers[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};

// Appends the run of decimal digits at p to mantissa (wrapping past 19 digits) and
// returns its end. Where eight bytes can be read, up to eight digits are found and
// converted without a branch per digit.
inline const char* readDigitRun(const char* p, const char* end, uint64_t& mantissa) {
  while (end - p >= 8) {
    uint64_t chunk;
    __builtin_memcpy(&chunk, p, 8);
    const int count = leadingDigitCount(chunk);
    if (count == 0) return p;
    mantissa = mantissa * kPow10Integers[count] + leadingDigitsValue(chunk, count);
    p += count;
    if (count < 8) return p;
  }
  for (; p < end && isDecimalDigit(*p); ++p)
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  return p;
}

// The common short number, "digits.digits" with fewer than eight digits on either
// side and no exponent, from one eight-byte load per side; nullptr for any other.
// Needs 17 readable bytes at p.
inline const char* parseShortNumber(const char* p, double& value) {
  uint64_t chunk;
  __builtin_memcpy(&chunk, p, 8);
  const int whole = leadingDigitCount(chunk);
  if (whole == 8) return nullptr;
  uint64_t mantissa = leadingDigitsValue(chunk, whole);
  const char* q = p + whole;
  int fraction = 0;
  if (*q == '.') {
    __builtin_memcpy(&chunk, q + 1, 8);
    fraction = leadingDigitCount(chunk);
    if (fraction == 8) return nullptr;
    mantissa = mantissa * kPow10Integers[fraction] + leadingDigitsValue(chunk, fraction);
    q += 1 + fraction;
  }
  if (whole + fraction == 0 || *q == 'e' || *q == 'E') return nullptr;
  // At most 14 digits: exact as a double, and one exact division rounds correctly.
  value = static_cast<double>(mantissa) / kExactPow10[fraction];
  return q;
}

// The usual peak line: two short numbers, one blank or tab between them, then CR or LF.
// Returns where the line end is, or nullptr for any other text (the first number
// starting with a digit). Needs 36 readable bytes at p.
inline const char* parseShortNumberPair(const char* p, double& first, double& second) {
  if (!isDecimalDigit(*p)) return nullptr;
  const char* q = parseShortNumber(p, first);
  if (q == nullptr || (*q != ' ' && *q != '\t') || !isDecimalDigit(q[1])) return nullptr;
  q = parseShortNumber(q + 1, second);
  return q != nullptr && (*q == '\n' || *q == '\r') ? q : nullptr;
}

inline const char* parseUnsignedNumber(const char* p, const char* end, double& value) {
  if (end - p >= 17) {
    if (const char* numberEnd = parseShortNumber(p, value)) return numberEnd;
  }
  const char* const start = p;
  uint64_t mantissa = 0;  // wraps past 19 digits, which take the long way
  p = readDigitRun(p, end, mantissa);
  int64_t digits = p - start;
  int64_t fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* const fractionStart = ++p;
    p = readDigitRun(p, end, mantissa);
    fractionDigits = p - fractionStart;
    digits += fractionDigits;
  }
  if (digits == 0) {
    value = 0;
    return start;
  }
  const char* numberEnd = p;
  int64_t written = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (q < end && (*q == '+' || *q == '-')) negativeExponent = *q++ == '-';
    if (q < end && isDecimalDigit(*q)) {
      for (; q < end && isDecimalDigit(*q); ++q) {
        if (written < 100000) written = written * 10 + (*q - '0');
      }
      if (negativeExponent) written = -written;
      numberEnd = q;
    }
  }
  // Up to 19 digits the mantissa is exact; with an exact power of ten, one
  // multiplication or division rounds correctly.
  const int64_t exponent = written - fractionDigits;
  if (digits <= 19 && mantissa <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    const double m = static_cast<double>(mantissa);
    value = exponent >= 0 ? m * kExactPow10[exponent] : m / kExactPow10[-exponent];
  } else {
    value = parseLongNumber(start, numberEnd);
  }
  return numberEnd;
}

char* writePatternSlowly(char* out, float value, int decimals);

// The eight decimal digits of n < 10^8, leading zeros included, as the bytes 0-9 of a
// word, the first digit lowest (so in text order once stored little-endian). Every
// step works on all lanes at once: halves of four digits, then pairs, then digits.
inline uint64_t eightDigits(uint32_t n) {
  static_assert(std::endian::native == std::endian::little, "digits are laid out little-endian");
  const uint64_t halves = n / 10000 | static_cast<uint64_t>(n % 10000) << 32;
  const uint64_t high = ((halves * 10486) >> 20) & 0x0000007F0000007F;  // each half / 100
  const uint64_t pairs = (halves - 100 * high) << 16 | high;
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;  // each pair / 10
  return (pairs - 10 * tens) << 8 | tens;
}

// Stores the low `count` bytes of word as text at out (eight bytes are written, only
// those count) and returns the end.
inline char* storeDigits(char* out, uint64_t word, int count) {
  word |= kAsciiZeros;
  __builtin_memcpy(out, &word, 8);
  return out + count;
}

// Any unsigned number in decimal, no leading zeros.
inline char* writeUnsigned(char* out, uint64_t value) {
  char digits[24];
  char* const end = digits + sizeof digits;
  char* first = end;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  __builtin_memcpy(out, first, static_cast<size_t>(end - first));
  return out + (end - first);
}

template <int Decimals>
[[gnu::always_inline]] inline char* writePattern(char* out, float value) {
  static_assert(Decimals >= 2 && Decimals <= 5);
  constexpr uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000};
  uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  __builtin_memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const uint64_t stored = bits & 0x7fffff;
  const uint64_t mantissa = biased == 0 ? stored : (stored | 0x800000);
  const int exponent = biased == 0 ? -149 : biased - 150;
  if (biased == 0xff || exponent > 22) return writePatternSlowly(out, value, Decimals);
  // The exact value is mantissa * 2^exponent: scale by 10^Decimals in integers and
  // round half away from zero.
  const uint64_t scaled = mantissa * kScale[Decimals];
  uint64_t units;
  if (exponent >= 0) {
    units = scaled << exponent;
  } else if (-exponent > 62) {
    units = 0;
  } else {
    const int shift = -exponent;
    units = (scaled + (uint64_t{1} << (shift - 1))) >> shift;
  }
  if (units == 0) return out;
  *out = '-';
  out += negative;
  // units holds the whole part's digits and then exactly Decimals fraction digits;
  // written eight at a time, without leading zeros, and the fraction without its
  // trailing zeros (nor the point when nothing is left of it).
  constexpr int kWholeInLow = 8 - Decimals;  // whole digits among the last eight
  uint64_t low;
  if (units < 100000000) {
    low = eightDigits(static_cast<uint32_t>(units));
    const int leadingZeros = std::min(__builtin_ctzll(low) / 8, kWholeInLow);
    out = storeDigits(out, low >> (8 * leadingZeros), kWholeInLow - leadingZeros);
  } else {
    const uint64_t high = units / 100000000;
    low = eightDigits(static_cast<uint32_t>(units % 100000000));
    if (high < 100000000) {
      const uint64_t highDigits = eightDigits(static_cast<uint32_t>(high));
      const int leadingZeros = __builtin_ctzll(highDigits) / 8;
      out = storeDigits(out, highDigits >> (8 * leadingZeros), 8 - leadingZeros);
    } else {
      out = writeUnsigned(out, high);
    }
    out = storeDigits(out, low, kWholeInLow);
  }
  const uint64_t fraction = low >> (8 * kWholeInLow);
  const int trailingZeros = fraction == 0 ? Decimals : __builtin_clzll(fraction) / 8 - kWholeInLow;
  const int kept = Decimals - trailingZeros;
  *out = '.';
  storeDigits(out + 1, fraction, kept);
  return out + (kept == 0 ? 0 : kept + 1);
}

}  // namespace orbenal::core
