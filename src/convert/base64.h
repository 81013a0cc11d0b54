#pragma once

#include <string>
#include <string_view>

namespace orbenal::convert {

// Decodes standard Base64 (RFC 4648, '=' padding); blanks and line ends inside the
// text are skipped. Returns false on any other character or a wrong length.
bool decodeBase64(std::string_view text, std::string& bytes);

}  // namespace orbenal::convert
