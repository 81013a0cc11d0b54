/*
 * Decodes one binary array of a spectrum into doubles in stages: Base64 into bytes_, zlib
 * inflation when the format asks for it, then either MS-Numpress decoding or a copy of fixed-width
 * little-endian numbers. The declared count bounds each stage, so an oversized array fails with an
 * Error before it takes room, and the final count must match it exactly. bytes_, padded_ and the
 * inflater stay between calls, so arrays decoded one after another reuse their memory. Numpress
 * data can be read only in builds with ORBENAL_NUMPRESS.
 */
#include "convert/binary_array.h"

#include <cstring>
#ifdef ORBENAL_NUMPRESS
#include <libmsnumpress/MSNumpress.hpp>
#endif

#include "convert/base64.h"
#include "core/error.h"

namespace orbenal::convert {
namespace {

#ifdef ORBENAL_NUMPRESS
namespace numpress = ms::numpress::MSNumpress;
#endif

// The byte width of one stored number; 0 for kNone, which decode accepts only for Numpress arrays.
size_t widthOf(ArrayFormat::Type type) {
  switch (type) {
    case ArrayFormat::Type::kFloat32:
    case ArrayFormat::Type::kInt32:
      return 4;
    case ArrayFormat::Type::kFloat64:
    case ArrayFormat::Type::kInt64:
      return 8;
    case ArrayFormat::Type::kNone:
      break;
  }
  return 0;
}

template <typename Stored>
void appendLittleEndian(std::string_view bytes, std::vector<double>& values) {
  // Values go after whatever the vector already holds; decode has already refused lengths that are
  // not a whole number of values.
  const size_t first = values.size();
  values.resize(first + bytes.size() / sizeof(Stored));
  const char* p = bytes.data();
  for (size_t k = first; k < values.size(); ++k, p += sizeof(Stored)) {
    Stored value;
    std::memcpy(&value, p, sizeof value);  // the machine is little-endian
    values[k] = static_cast<double>(value);
  }
}

// Bytes that a Numpress stream of count values can take at most: a fixed point and
// up to nine half-bytes a value.
size_t numpressLimit(size_t count) { return 8 + count * 5 + 8; }

}  // namespace

void ArrayDecoder::decode(std::string_view base64, const ArrayFormat& format, int64_t expected,
                          std::vector<double>& values) {
  const bool numpressed = format.numpress != ArrayFormat::Numpress::kNone;
  const size_t width = widthOf(format.type);
  if (!numpressed && width == 0) throw Error("no binary data type");
  if (!decodeBase64(base64, bytes_)) throw Error("bad Base64");
  // A negative count is taken as 0 for the limits and still fails the final check, since the count
  // decoded is never negative.
  const size_t declared = static_cast<size_t>(std::max<int64_t>(expected, 0));
  std::string_view data = bytes_;
  if (format.zlib && !data.empty()) {
    // The inflated size may not pass what the declared values need: 1000 float32 values allow 4000
    // bytes, and a Numpress stream numpressLimit(1000) bytes.
    const size_t limit = numpressed ? numpressLimit(declared) : declared * width;
    switch (inflater_.inflate(bytes_, limit, data)) {
      case Inflater::Outcome::kDone:
        break;
      case Inflater::Outcome::kBadData:
        throw Error("bad zlib data");
      case Inflater::Outcome::kBeyondLimit:
        throw Error("zlib data holds more than the " + std::to_string(declared) +
                    " values declared");
    }
  }
  // first marks where this array starts, so the count check covers only its values, not those
  // already in the vector.
  const size_t first = values.size();
  if (numpressed) {
    // Longer data would decode to more values than declared; refused before it takes room.
    if (data.size() > numpressLimit(declared)) {
      throw Error("Numpress data longer than " + std::to_string(declared) + " values take");
    }
    decodeNumpress(data, format.numpress, values);
  } else {
    if (data.size() % width != 0) {
      throw Error(std::to_string(data.size()) + " bytes are not a whole number of " +
                  std::to_string(width * 8) + "-bit values");
    }
    switch (format.type) {
      case ArrayFormat::Type::kFloat32:
        appendLittleEndian<float>(data, values);
        break;
      case ArrayFormat::Type::kFloat64:
        appendLittleEndian<double>(data, values);
        break;
      case ArrayFormat::Type::kInt32:
        appendLittleEndian<int32_t>(data, values);
        break;
      case ArrayFormat::Type::kInt64:
      case ArrayFormat::Type::kNone:
        appendLittleEndian<int64_t>(data, values);
        break;
    }
  }
  const size_t count = values.size() - first;
  if (static_cast<int64_t>(count) != expected) {
    throw Error(std::to_string(count) + " values where " + std::to_string(expected) +
                " are declared");
  }
}

void ArrayDecoder::decodeNumpress(std::string_view bytes, ArrayFormat::Numpress kind,
                                  std::vector<double>& values) {
  // An empty stream gives no values; the count check in decode then decides.
  if (bytes.empty()) return;
#ifndef ORBENAL_NUMPRESS
  static_cast<void>(kind);
  static_cast<void>(values);
  throw Error("this build reads no Numpress data");
#else
  const bool withFixedPoint = kind != ArrayFormat::Numpress::kPositiveInteger;
  // Every kind but the positive-integer one starts with an 8-byte fixed point, so shorter data
  // cannot be read.
  if (withFixedPoint && bytes.size() < 8) throw Error("bad Numpress data");
  // The decoders trust their input: they may look a few bytes past a broken end, and
  // write at most two values a byte.
  padded_.assign(bytes);
  // The 16 zero bytes keep reads past a broken end inside the buffer.
  padded_.append(16, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(padded_.data());
  const size_t first = values.size();
  // Room for two values a byte plus two; the vector is cut back to the count decoded.
  values.resize(first + 2 * bytes.size() + 2);
  double* out = values.data() + first;
  size_t count = 0;
  try {
    switch (kind) {
      case ArrayFormat::Numpress::kLinear:
        count = numpress::decodeLinear(in, bytes.size(), out);
        break;
      case ArrayFormat::Numpress::kPositiveInteger:
        count = numpress::decodePic(in, bytes.size(), out);
        break;
      case ArrayFormat::Numpress::kShortLoggedFloat:
        count = numpress::decodeSlof(in, bytes.size(), out);
        break;
      case ArrayFormat::Numpress::kNone:
        break;
    }
  } catch (const char*) {
    throw Error("bad Numpress data");
  }
  // A count larger than the room given is refused as bad data.
  if (count > 2 * bytes.size() + 2) throw Error("bad Numpress data");
  values.resize(first + count);
#endif
}

}  // namespace orbenal::convert
