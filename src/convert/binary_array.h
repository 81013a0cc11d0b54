// One binary data array of an mzML spectrum: Base64, then zlib and/or MS-Numpress,
// then little-endian numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/inflater.h"

namespace orbenal::convert {

// How an array is stored, from its cvParams.
struct ArrayFormat {
  enum class Numpress { kNone, kLinear, kPositiveInteger, kShortLoggedFloat };
  enum class Type { kNone, kFloat32, kFloat64, kInt32, kInt64 };
  bool zlib = false;
  Numpress numpress = Numpress::kNone;
  Type type = Type::kNone;
};

// Decodes arrays one after another, reusing its buffers.
class ArrayDecoder {
 public:
  // Appends the array's values to values. expected is the number of values the
  // spectrum declares for it; any other number, and data that does not decode, throws
  // an Error whose message says why.
  void decode(std::string_view base64, const ArrayFormat& format, int64_t expected,
              std::vector<double>& values);

 private:
  void decodeNumpress(std::string_view bytes, ArrayFormat::Numpress kind,
                      std::vector<double>& values);

  Inflater inflater_;
  std::string bytes_;
  std::string padded_;
};

}  // namespace orbenal::convert
