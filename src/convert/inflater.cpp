/*
 * Wraps one libdeflate decompressor, allocated on construction and freed on destruction, and
 * inflates each whole zlib block into a reused buffer. The buffer's room starts near four times
 * the compressed size and doubles until the block fits or the caller's limit is reached.
 */
#include "convert/inflater.h"

#include <libdeflate.h>

#include <algorithm>

#include "core/error.h"

namespace orbenal::convert {

Inflater::Inflater() : decompressor_(libdeflate_alloc_decompressor()) {
  if (decompressor_ == nullptr) throw Error("out of memory");
}

Inflater::~Inflater() { libdeflate_free_decompressor(decompressor_); }

Inflater::Outcome Inflater::inflate(std::string_view compressed, size_t limit,
                                    std::string_view& inflated) {
  // Peak data rarely shrinks to less than a quarter; a retry costs one more pass.
  size_t room = std::min(limit, std::max<size_t>(compressed.size() * 4, 4096));
  for (;;) {
    // out_ only grows, so a smaller room later reuses the larger buffer.
    if (out_.size() < room) out_.resize(room);
    size_t size = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        decompressor_, compressed.data(), compressed.size(), out_.data(), room, &size);
    if (result == LIBDEFLATE_SUCCESS) {
      inflated = std::string_view(out_.data(), size);
      return Outcome::kDone;
    }
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return Outcome::kBadData;
    // kBeyondLimit comes only from a lack of space at the full limit; e.g. 1000 compressed bytes
    // with a limit of 10000 try 4096, then 8192, then 10000 bytes.
    if (room >= limit) return Outcome::kBeyondLimit;
    room = std::min(limit, room * 2);
  }
}

}  // namespace orbenal::convert
