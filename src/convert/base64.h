#pragma once

#include <string>
#include <string_view>

namespace orbenal::convert {

// Decodes standard Base64 (RFC 4648, '=' padding); blanks and line ends inside the
// text are skipped. Returns false on any other character or a wrong length.
bool decodeBase64(std::string_view text, std::string& bytes);

// Standard Base64 with '=' padding, as mzXML peak blocks hold it; the converter only
// reads it, the tests and the benchmark's generator write it.
std::string encodeBase64(std::string_view bytes);

}  // namespace orbenal::convert
