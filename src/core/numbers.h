#pragma once

#include <cstdint>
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

// As the strict conversions, but an empty or all-blank/tab text reads as 0.
float strictSingleOrZero(std::string_view text);
int32_t strictIntOrZero(std::string_view text);

// Narrows to single precision; values beyond its range saturate at its largest value.
float toSingle(double value);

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
std::string patternText(double value, int decimals);

// Up to 15 significant digits, no trailing zeros, fixed notation up to 15 integer
// digits, beyond that the exponent form "1E+15".
std::string generalText(double value);

}  // namespace orbenal::core
