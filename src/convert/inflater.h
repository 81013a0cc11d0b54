// zlib inflation of peak blocks, in memory that follows the data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct libdeflate_decompressor;

namespace orbenal::convert {

// Inflates whole zlib streams. Its room starts from the compressed size and doubles only
// when the data needs more, up to a limit the caller derives from the values declared:
// neither a declared count nor data that inflates far beyond it can make it take memory
// the data does not fill.
class Inflater {
 public:
  enum class Outcome { kDone, kBadData, kBeyondLimit };

  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // The inflated bytes (valid until the next call) in inflated, at most limit of them.
  Outcome inflate(std::string_view compressed, size_t limit, std::string_view& inflated);

 private:
  libdeflate_decompressor* decompressor_;
  std::string out_;  // only grows: no zero-filling per block
};

}  // namespace orbenal::convert
