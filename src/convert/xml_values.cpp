/*
 * Trims XML white space from text and rounds a double to an int64 that saturates instead of
 * overflowing.
 */
#include "convert/xml_values.h"

#include "core/numbers.h"

namespace orbenal::convert {

std::string_view trimXmlSpace(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int64_t roundedCount(double value) {
  const double rounded = core::nearestInt(value);
  // 9.2e18 lies just below INT64_MAX, about 9.223e18, so the cast below it cannot overflow.
  if (rounded >= 9.2e18) return INT64_MAX;
  if (rounded <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(rounded);
}

}  // namespace orbenal::convert
