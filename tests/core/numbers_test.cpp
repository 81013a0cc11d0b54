/*
 * Tests the number readers and writers. The lenient readers take whatever leading number they
 * find, and the strict readers throw an Error on anything but one whole number with blanks around
 * it. It also covers half-to-even integer rounding, fixed-place pattern text, fifteen-digit
 * general text and the short number pair reader for peak lines. Random tests compare results with
 * strtod or with the double pattern path, and they check the SSSE3 pair reader against the scalar
 * one when both the build and the processor allow it.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "core/error.h"
#include "core/numbers_ssse3.h"

namespace orbenal::core {
namespace {

TEST(LenientInt, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Spaces before the number are skipped but a tab is not; an 'x' or '$' prefix, or 0x, switches
  // to hex; digits stop once another would pass the int32 range, so 2147483648 keeps 214748364 and
  // eleven nines keep nine.
  const Case cases[] = {
      {"12.7", 12},
      {"3a", 3},
      {"  -5", -5},
      {"+7", 7},
      {"abc", 0},
      {"", 0},
      {"\t5", 0},
      {"x2", 2},
      {"$1A", 26},
      {"0x10", 16},
      {"0X1f", 31},
      {"2x", 2},
      {"99999999999", 999999999},
      {"2147483647", 2147483647},
      {"2147483648", 214748364},
      {"-2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lenientInt(c.text), c.value) << c.text;
  }
}

TEST(LenientFloat, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // A dangling exponent such as '1e' or '1e+' is ignored and the mantissa stands, while 'e5' and
  // '.' have no digits and give 0.
  const Case cases[] = {
      {"1.5", 1.5}, {".5", 0.5}, {"1e", 1},        {"1e3x", 1000},  {"-2.5E-1", -0.25},
      {"abc", 0},   {" 3", 3},   {"1.", 1},        {"+.5", 0.5},    {"e5", 0},
      {".", 0},     {"1e+", 1},  {"250.1", 250.1}, {"3.5e3", 3500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lenientFloat(c.text), c.value) << c.text;
  }
  // Overflow saturates at DBL_MAX instead of infinity, and toSingle clamps that to FLT_MAX.
  EXPECT_EQ(lenientFloat("1e400"), DBL_MAX);
  EXPECT_EQ(toSingle(lenientFloat("1e400")), FLT_MAX);
}

TEST(LenientFloat, RoundsCorrectlyAtAnyLength) {
  std::mt19937 random(17);
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    // With up to 11 whole and 21 fraction digits a text can pass the 17 significant digits a
    // double keeps, so rounding must use every digit; one text in four also gets an exponent from
    // -40 to 39.
    const int whole = static_cast<int>(random() % 12);
    const int fraction = static_cast<int>(random() % 22);
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
    if (fraction > 0) text += '.';
    for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
    // An empty or point-only text gets a digit so there is a number to read.
    if (text.empty() || text == ".") text += '7';
    if (random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(lenientFloat(text), expected) << text;
    // A blank followed by a long digit run must end the number without changing its value.
    ASSERT_EQ(lenientFloat(text + " 1234567890123456"), expected) << text << " with more behind";
  }
}

TEST(StrictConversions, AcceptWholeNumbersWithBlanksAround) {
  EXPECT_EQ(strictInt(" 12 "), 12);
  EXPECT_EQ(strictInt("+3"), 3);
  EXPECT_EQ(strictInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(strictDouble(" 2e3 "), 2000);
  EXPECT_EQ(strictDouble(".5"), 0.5);
  EXPECT_EQ(strictDouble("-1"), -1);
  EXPECT_EQ(strictSingle("3.4e38"), 3.4e38f);
  EXPECT_EQ(strictSingle("1000.1"), 1000.1f);
  // The OrZero forms give 0 for blank-only text but still throw on other text, as checked below.
  EXPECT_EQ(strictSingleOrZero(" \t "), 0.0f);
  EXPECT_EQ(strictSingleOrZero(""), 0.0f);
  EXPECT_EQ(strictIntOrZero("   "), 0);
}

TEST(StrictConversions, RefuseAnythingElseWithTheSystemsMessage) {
  // Tabs, hex, fractions, a lone sign and values beyond int32 are all refused, unlike in
  // lenientInt.
  for (const char* text : {"", "1.5", "0x10", "2147483648", "\t1", "1 2", "abc", "+"}) {
    try {
      strictInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
  // Besides bad syntax, values a double holds but a float does not, such as 1e39, are refused.
  for (const char* text : {"", "abc", "1e", "inf", "nan", "1,5", "1e400", "1.2.3", "- 1", "1e39"}) {
    try {
      strictSingle(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
  EXPECT_THROW(strictSingleOrZero("x"), Error);
}

TEST(NearestInt, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(nearestInt(2.5), 2);
  EXPECT_EQ(nearestInt(3.5), 4);
  EXPECT_EQ(nearestInt(-2.5), -2);
  EXPECT_EQ(nearestInt(0.5), 0);
  // Text form of the same rounding; 1e20 is written in full even though it is far beyond the int
  // range.
  EXPECT_EQ(nearestIntText(750.4), "750");
  EXPECT_EQ(nearestIntText(-5.5), "-6");
  EXPECT_EQ(nearestIntText(1e20), "100000000000000000000");
}

TEST(Pattern, RoundsToItsPlacesAndDropsZeros) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Zero and anything that rounds to zero give empty text, and the zero before the point is
  // dropped; 0.125 is exact and its tie rounds away from zero to .13, while 2.675 has a nearest
  // double just below it and gives 2.67.
  const Case cases[] = {
      {512.27142, 4, "512.2714"},
      {1000, 4, "1000"},
      {0, 4, ""},
      {0.5, 4, ".5"},
      {-0.5, 4, "-.5"},
      {0.00004, 4, ""},
      {0.00005, 4, ".0001"},
      {123.456789, 4, "123.4568"},
      {0.75, 4, ".75"},
      {2.675, 2, "2.67"},
      {0.125, 2, ".13"},
      {-0.125, 2, "-.13"},
      {9.9999, 3, "10"},
      {99.995, 2, "100"},
      {1e20, 2, "100000000000000000000"},
      {15230.5, 3, "15230.5"},
      {0.001, 2, ""},
      {445.12, 5, "445.12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(patternText(c.value, c.decimals), c.text) << c.value << " #." << c.decimals;
  }
  // The longest text of all, by which writers size their room.
  const std::string longest = patternText(-std::numeric_limits<double>::max(), 5);
  // The largest double has 309 integer digits, 17 significant and 292 zeros, which makes 310
  // characters with the sign and no fraction.
  EXPECT_EQ(longest, "-17976931348623157" + std::string(292, '0'));
  EXPECT_EQ(longest.size(), kLongestDoublePattern);
}

TEST(Pattern, SinglePrecisionShortcutAgreesWithTheDecimalExpansion) {
  std::mt19937 random(42);
  std::uniform_int_distribution<uint32_t> bits;
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < 200000; ++i) {
    float value;
    // Half the samples are spread over [0, 10^12), and the other half are any finite bit pattern.
    if (i % 2 == 0) {
      value = unit(random) * std::pow(10.0f, static_cast<float>(i % 13));  // where peaks live
    } else {
      const uint32_t word = bits(random);  // any finite single
      std::memcpy(&value, &word, sizeof value);
      if (!std::isfinite(value)) continue;
    }
    // Formatting the float directly must equal formatting its widened double at 2 to 5 places.
    for (int decimals = 2; decimals <= 5; ++decimals) {
      std::string fast;
      appendPattern(fast, value, decimals);
      ASSERT_EQ(fast, patternText(static_cast<double>(value), decimals)) << value;
    }
  }
}

TEST(GeneralForm, FifteenSignificantDigitsInFixedNotation) {
  // 1000.1f widens to 1000.0999755859375, which rounds to 1000.09997558594 at 15 digits; from 1e15
  // the form switches to an uppercase E with a signed exponent, while 1e-7 stays fixed.
  EXPECT_EQ(generalText(1000.1f), "1000.09997558594");
  EXPECT_EQ(generalText(0), "0");
  EXPECT_EQ(generalText(0.5), "0.5");
  EXPECT_EQ(generalText(-2.5), "-2.5");
  EXPECT_EQ(generalText(1234567.0f), "1234567");
  EXPECT_EQ(generalText(2000), "2000");
  EXPECT_EQ(generalText(1e-7), "0.0000001");
  EXPECT_EQ(generalText(123456789012345.0), "123456789012345");
  EXPECT_EQ(generalText(1e15), "1E+15");
  EXPECT_EQ(generalText(1.5e20), "1.5E+20");
  EXPECT_EQ(generalText(0.1), "0.1");
}

// Lines near the usual peak line's form: numbers of up to nine digits on either side,
// a point or not, and separators and ends of every kind that the form accepts or not.
std::string nearlyUsualPeakLine(std::mt19937& random) {
  const auto number = [&] {
    std::string text;
    const int whole = static_cast<int>(random() % 10);
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
    // One number in four has no point, and either side may have no digits at all.
    if (random() % 4 != 0) text += '.';
    const int fraction = static_cast<int>(random() % 10);
    for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  const char* const separators[] = {" ", "\t", " ", "  ", ",", "e5 ", "x"};
  const char* const ends[] = {"\n", "\r\n", "\r", " ", "e", "x", ""};
  std::string line = number() + separators[random() % 7] + number() + ends[random() % 7];
  while (line.size() < 40) line += static_cast<char>('0' + random() % 12);
  return line;
}

TEST(ShortNumberPair, ReadsTheUsualPeakLineAsTheGeneralReaderDoes) {
  std::mt19937 random(5);
  int read = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string line = nearlyUsualPeakLine(random);
    double first = -1;
    double second = -1;
    // nullptr means the line is not in the short form; any other result points just past the
    // second number.
    const char* end = parseShortNumberPair(line.data(), first, second);
    if (end == nullptr) continue;
    ++read;
    // An accepted line is split at its first space or tab, and each side read by strtod must give
    // exactly the same value.
    const size_t blank = line.find_first_of(" \t");
    ASSERT_EQ(first, std::strtod(line.substr(0, blank).c_str(), nullptr)) << line;
    ASSERT_EQ(second, std::strtod(line.substr(blank + 1).c_str(), nullptr)) << line;
    ASSERT_TRUE(*end == '\n' || *end == '\r') << line;
  }
  EXPECT_GT(read, 5000);  // the form is met often enough to be tested
}

TEST(ShortNumberPair, SixteenBytesAtATimeGiveTheSameResults) {
#if !ORBENAL_SSSE3
  GTEST_SKIP() << "this build has no SSSE3 path";
#else
  // The compile-time flag and the runtime processor check must both hold, or the test is skipped.
  if (!haveSsse3()) GTEST_SKIP() << "this processor has no SSSE3";
  std::mt19937 random(11);
  for (int i = 0; i < 200000; ++i) {
    const std::string line = nearlyUsualPeakLine(random);
    double first = -1;
    double second = -1;
    double firstAgain = -1;
    double secondAgain = -1;
    const char* end = parseShortNumberPair(line.data(), first, second);
    const char* endAgain = ssse3::parseShortNumberPair(line.data(), firstAgain, secondAgain);
    // The two readers must agree on rejection as well as on the values.
    ASSERT_EQ(endAgain, end) << line;
    if (end == nullptr) continue;
    ASSERT_EQ(firstAgain, first) << line;
    ASSERT_EQ(secondAgain, second) << line;
  }
#endif
}

}  // namespace
}  // namespace orbenal::core
