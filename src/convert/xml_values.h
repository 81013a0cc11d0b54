// Conversions shared by the XML readers of the converter.
#pragma once

#include <cstdint>
#include <string_view>

namespace orbenal::convert {

// The text without the XML white space (blank, tab, CR, LF) around it.
std::string_view trimXmlSpace(std::string_view text);

// Empty or only white space: the value counts as absent.
inline bool isAbsent(std::string_view value) { return trimXmlSpace(value).empty(); }

// A total ion current rounded half to even, saturated at the ends of 64 bits.
int64_t roundedCount(double value);

}  // namespace orbenal::convert
