#include "core/numbers.h"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// The unsigned decimal number [first, last): digits, point, digits, exponent.
double parseUnsigned(const char* first, const char* last) {
  double value = 0;
  fast_float::from_chars(first, last, value);
  if (!std::isfinite(value)) value = DBL_MAX;
  return value;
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

// Single precision's limit: from here on a double rounds to infinity as a float.
constexpr double kSingleLimit = 3.4028235677973366e38;

// Digits and decimal exponent of |value| as printf's %.Ne rounds it.
struct Decimal {
  char digits[24];
  int count = 0;
  int exponent = 0;
};

Decimal decimalOf(double magnitude, int significant) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, magnitude);
  Decimal d;
  for (const char* p = buffer; *p != 'e'; ++p) {
    if (isDigit(*p)) d.digits[d.count++] = *p;
  }
  d.exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  return d;
}

void appendNonFinite(std::string& out, double value) {
  out += std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
}

void appendUnsigned(std::string& out, uint64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000};

// Writes units / 10^decimals in the pattern's form; units is already rounded.
void appendUnits(std::string& out, bool negative, uint64_t units, int decimals) {
  if (units == 0) return;
  if (negative) out += '-';
  const uint64_t scale = kPow10[decimals];
  const uint64_t whole = units / scale;
  uint64_t fraction = units % scale;
  if (whole > 0) appendUnsigned(out, whole);
  if (fraction == 0) return;
  int places = decimals;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --places;
  }
  char buffer[8];
  for (int i = places - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out += '.';
  out.append(buffer, static_cast<size_t>(places));
}

}  // namespace

int32_t lenientInt(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  const uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const int digit = base == 16 ? hexValue(text[i]) : (isDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) break;
    const uint64_t next = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (next > limit) break;
    value = next;
  }
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

double lenientFloat(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  size_t mantissaDigits = 0;
  while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0;
  size_t end = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && isDigit(text[j])) {
      while (j < n && isDigit(text[j])) ++j;
      end = j;
    }
  }
  const double value = parseUnsigned(text.data() + start, text.data() + end);
  return negative ? -value : value;
}

int32_t strictInt(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) throwIntError(text);
  const uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
  uint64_t value = 0;
  for (; i < t.size(); ++i) {
    if (!isDigit(t[i])) throwIntError(text);
    value = value * 10 + static_cast<uint64_t>(t[i] - '0');
    if (value > limit) throwIntError(text);
  }
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

double strictDouble(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  size_t i = 0;
  const size_t n = t.size();
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const size_t start = i;
  size_t mantissaDigits = 0;
  while (i < n && isDigit(t[i])) ++i, ++mantissaDigits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && isDigit(t[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) throwFloatError(text);
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (i == n || !isDigit(t[i])) throwFloatError(text);
    while (i < n && isDigit(t[i])) ++i;
  }
  if (i != n) throwFloatError(text);
  double value = 0;
  fast_float::from_chars(t.data() + start, t.data() + n, value);
  if (!std::isfinite(value)) throwFloatError(text);
  return negative ? -value : value;
}

float strictSingle(std::string_view text) {
  const double value = strictDouble(text);
  if (std::fabs(value) >= kSingleLimit) throwFloatError(text);
  return static_cast<float>(value);
}

float strictSingleOrZero(std::string_view text) {
  return onlyBlanksAndTabs(text) ? 0.0f : strictSingle(text);
}

int32_t strictIntOrZero(std::string_view text) {
  return onlyBlanksAndTabs(text) ? 0 : strictInt(text);
}

float toSingle(double value) {
  if (value >= kSingleLimit) return FLT_MAX;
  if (value <= -kSingleLimit) return -FLT_MAX;
  return static_cast<float>(value);
}

double nearestInt(double value) { return std::nearbyint(value); }

void appendNearestInt(std::string& out, double value) {
  const double rounded = nearestInt(value);
  if (!std::isfinite(rounded)) return appendNonFinite(out, rounded);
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
  int kept = d.exponent + 1 + decimals;  // leading digits that stay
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
    for (int i = wholeDigits; i < 0; ++i) out += '0';
    for (int i = wholeDigits < 0 ? 0 : wholeDigits; i < d.count; ++i) out += d.digits[i];
  }
}

void appendPattern(std::string& out, float value, int decimals) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const uint64_t fraction = bits & 0x7fffff;
  const uint64_t mantissa = biased == 0 ? fraction : (fraction | 0x800000);
  const int exponent = biased == 0 ? -149 : biased - 150;
  // The exact value is mantissa * 2^exponent; scale it by 10^decimals in integers.
  if (biased == 0xff || exponent > 22) return appendPattern(out, static_cast<double>(value), decimals);
  const uint64_t scaled = mantissa * kPow10[decimals];
  uint64_t units;
  if (exponent >= 0) {
    units = scaled << exponent;
  } else if (-exponent > 62) {
    units = 0;
  } else {
    const int shift = -exponent;
    units = scaled >> shift;
    const uint64_t remainder = scaled - (units << shift);
    if (remainder >= (uint64_t{1} << (shift - 1))) ++units;
  }
  appendUnits(out, negative, units, decimals);
}

std::string patternText(double value, int decimals) {
  std::string text;
  appendPattern(text, value, decimals);
  return text;
}

std::string generalText(double value) {
  if (!std::isfinite(value)) {
    std::string text;
    appendNonFinite(text, value);
    return text;
  }
  if (value == 0) return "0";
  Decimal d = decimalOf(std::fabs(value), 15);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  std::string text = value < 0 ? "-" : "";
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
    text += "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') +
            std::string(d.digits, static_cast<size_t>(d.count));
  }
  return text;
}

}  // namespace orbenal::core
