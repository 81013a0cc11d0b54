/*
 * Converts between text and numbers. Lenient readers stop at the first bad character, and strict
 * readers reject anything but one whole number. The writers produce rounded integers, fixed-place
 * patterns and 15-digit general text. The double writers round by hand on the digit string that
 * Decimal takes from std::to_chars. The float pattern writer dispatches to a template fixed on its
 * place count, which falls back to the double path for values it cannot scale in 64 bits.
 */
#include "core/numbers.h"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/assert.h"
#include "core/error.h"

namespace orbenal::core {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool onlyBlanksAndTabs(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

[[noreturn]] void throwFloatError(std::string_view text) {
  throw Error("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void throwIntError(std::string_view text) {
  throw Error("'" + std::string(text) + "' is not a valid integer value");
}

// Digits and decimal exponent of |value| as printf's %.Ne rounds it.
struct Decimal {
  char digits[24];
  int count = 0;
  int exponent = 0;
};

// to_chars with significant-1 places gives, for 1234.5 and 3, "1.23e+03": digits 123 and exponent
// 3.
Decimal decimalOf(double magnitude, int significant) {
  char buffer[48];
  // The digits printf's "%.*e" gives, without its cost per call.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                     std::chars_format::scientific, significant - 1);
  *written.ptr = '\0';
  Decimal d;
  // The scientific form always has an 'e'; the loop skips the '.' before it, and one byte is kept
  // back for the terminator that strchr relies on.
  for (const char* p = buffer; *p != 'e'; ++p) {
    if (isDigit(*p)) d.digits[d.count++] = *p;
  }
  d.exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  return d;
}

void appendNonFinite(std::string& out, double value) {
  out += std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
}

}  // namespace

double parseLongNumber(const char* first, const char* last) {
  double value = 0;
  // value starts at 0, so text with no number reads as 0.
  fast_float::from_chars(first, last, value);
  return value;
}

int32_t lenientInt(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // "0x" needs two chars left, so a lone "0" stays decimal zero.
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // The bound is one larger when negative so that -2147483648 fits; "2147483648" stops before its
  // last digit and gives 214748364.
  const uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const int digit = base == 16 ? hexValue(text[i]) : (isDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) break;
    const uint64_t next = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (next > limit) break;
    value = next;
  }
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value));
}

double lenientFloat(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  double value;
  // With no digits this gives 0, so "abc" or "-" read as 0, and any text after the number is
  // ignored.
  parseUnsignedNumber(p, end, value);
  if (!std::isfinite(value)) value = DBL_MAX;  // lenient: saturate
  return negative ? -value : value;
}

std::optional<int32_t> tryStrictInt(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return std::nullopt;
  const uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
  uint64_t value = 0;
  for (; i < t.size(); ++i) {
    if (!isDigit(t[i])) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(t[i] - '0');
    // Checked after each digit, so the value stays far below the range where 64 bits would wrap.
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value));
}

int32_t strictInt(std::string_view text) {
  if (const auto value = tryStrictInt(text)) return *value;
  throwIntError(text);
}

std::optional<double> tryStrictDouble(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  const char* p = t.data();
  const char* const end = p + t.size();
  // Only '-' negates. The number must follow the sign at once, so "- 5" fails because the parse
  // ends where it began.
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  double value;
  const char* const numberEnd = parseUnsignedNumber(p, end, value);
  // Rejects text with no digits, trailing text such as "1.5x", and overflow such as "1e400".
  if (numberEnd == p || numberEnd != end || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

double strictDouble(std::string_view text) {
  if (const auto value = tryStrictDouble(text)) return *value;
  throwFloatError(text);
}

float strictSingle(std::string_view text) {
  const double value = strictDouble(text);
  if (std::fabs(value) >= kSingleLimit) throwFloatError(text);  // would round to infinity
  return static_cast<float>(value);
}

float strictSingleOrZero(std::string_view text) {
  // Tabs count as empty here, but the strict reader trims only spaces, so " \t5" still throws.
  return onlyBlanksAndTabs(text) ? 0.0f : strictSingle(text);
}

int32_t strictIntOrZero(std::string_view text) {
  return onlyBlanksAndTabs(text) ? 0 : strictInt(text);
}

double nearestInt(double value) { return std::nearbyint(value); }

void appendNearestInt(std::string& out, double value) {
  const double rounded = nearestInt(value);
  if (!std::isfinite(rounded)) return appendNonFinite(out, rounded);
  // Below 9e18 the value fits int64_t; larger ones go through %.0f, and 400 chars hold the 309
  // digits of the largest double.
  if (std::fabs(rounded) < 9.0e18) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(rounded));
    out.append(buffer, result.ptr);
    return;
  }
  char buffer[400];
  const int length = std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
  out.append(buffer, static_cast<size_t>(length));
}

std::string nearestIntText(double value) {
  std::string text;
  appendNearestInt(text, value);
  return text;
}

void appendPattern(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) return appendNonFinite(out, value);
  if (value == 0) return;
  // Round the 17-digit decimal expansion to the pattern's places, halves away from zero.
  Decimal d = decimalOf(std::fabs(value), 17);
  // For 0.0123 at 2 places the exponent is -2 and kept is 1, so only the digit 1 stays, the '2'
  // after it decides the rounding, and the text is ".01".
  int kept = d.exponent + 1 + decimals;  // leading digits that stay
  // The first digit lies two or more places past the last kept one, so the value is below a tenth
  // of that place and rounds to nothing.
  if (kept < 0) return;
  if (kept < d.count) {
    const bool roundUp = d.digits[kept] >= '5';
    d.count = kept;
    if (roundUp) {
      int i = kept - 1;
      while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
      if (i >= 0) {
        ++d.digits[i];
      } else {
        std::memmove(d.digits + 1, d.digits, static_cast<size_t>(d.count));
        d.digits[0] = '1';
        ++d.count;
        ++d.exponent;
      }
    }
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0' && d.count > d.exponent + 1) --d.count;
  if (d.count == 0) return;
  if (value < 0) out += '-';
  const int wholeDigits = d.exponent + 1;
  for (int i = 0; i < wholeDigits; ++i) out += i < d.count ? d.digits[i] : '0';
  if (d.count > wholeDigits) {
    out += '.';
    // Values below 1 get no digit before the point but -wholeDigits zeros after it, as in ".01".
    for (int i = wholeDigits; i < 0; ++i) out += '0';
    for (int i = wholeDigits < 0 ? 0 : wholeDigits; i < d.count; ++i) out += d.digits[i];
  }
}

// Reached for infinity, NaN and floats of 2^46 or more; a float has at most 39 whole digits, so
// its text fits the buffer.
char* writePatternSlowly(char* out, float value, int decimals) {
  const std::string text = patternText(static_cast<double>(value), decimals);
  ORBENAL_ASSERT(text.size() <= kPatternBufferSize);
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* writePattern(char* out, float value, int decimals) {
  switch (decimals) {
    case 2:
      return writePattern<2>(out, value);
    case 3:
      return writePattern<3>(out, value);
    case 4:
      return writePattern<4>(out, value);
    default:
      return writePattern<5>(out, value);
  }
}

void appendPattern(std::string& out, float value, int decimals) {
  char buffer[kPatternBufferSize];
  out.append(buffer, static_cast<size_t>(writePattern(buffer, value, decimals) - buffer));
}

std::string patternText(double value, int decimals) {
  std::string text;
  appendPattern(text, value, decimals);
  return text;
}

std::string shortestText(float value) {
  char buffer[48];
  // Without a format, to_chars gives the shortest text that reads back to the same float.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string generalText(double value) {
  if (!std::isfinite(value)) {
    std::string text;
    appendNonFinite(text, value);
    return text;
  }
  if (value == 0) return "0";
  // Rounding to 15 digits hides binary noise: 0.1+0.2 gives "0.3".
  Decimal d = decimalOf(std::fabs(value), 15);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  std::string text = value < 0 ? "-" : "";
  // From 1e15 on the exponent form is used, so 1.234e18 gives "1.234E+18".
  if (d.exponent >= 15) {
    text += d.digits[0];
    if (d.count > 1) text += '.' + std::string(d.digits + 1, static_cast<size_t>(d.count - 1));
    text += "E+";
    if (d.exponent < 10) text += '0';
    text += std::to_string(d.exponent);
  } else if (d.exponent >= 0) {
    const int wholeDigits = d.exponent + 1;
    for (int i = 0; i < wholeDigits; ++i) text += i < d.count ? d.digits[i] : '0';
    if (d.count > wholeDigits) {
      text += '.' + std::string(d.digits + wholeDigits, static_cast<size_t>(d.count - wholeDigits));
    }
  } else {
    // 0.0012 has exponent -3 and gets two zeros after "0." before its digits 12.
    text += "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') +
            std::string(d.digits, static_cast<size_t>(d.count));
  }
  return text;
}

}  // namespace orbenal::core
