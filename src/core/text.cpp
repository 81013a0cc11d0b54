#include "core/text.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/error.h"

namespace orbenal::core {

std::vector<std::string_view> SplitOnChar(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != separator) continue;
    const std::string_view piece = text.substr(start, i - start);
    for (char c : piece) {
      if (static_cast<unsigned char>(c) > ' ') {
        pieces.push_back(piece);
        break;
      }
    }
    start = i + 1;
  }
  return pieces;
}

std::vector<std::string_view> SplitOnTab(std::string_view text) { return SplitOnChar(text, '\t'); }

std::string RemoveBlanks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != ' ') result += c;
  }
  return result;
}

std::string CommaToPoint(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == ',') c = '.';
  }
  return result;
}

void Lines::Iterator::advance() {
  if (number_ < 0 || position_ >= text_.size()) {
    done_ = true;
    return;
  }
  const char* begin = text_.data() + position_;
  const char* end = text_.data() + text_.size();
  const char* p = ends_.from(begin);
  current_ = std::string_view(begin, static_cast<size_t>(p - begin));
  p = skipLineEnd(p, end);
  position_ = static_cast<size_t>(p - text_.data());
  ++number_;
}

void preferHugePages(const void* data, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
  if (bytes < 4 * kHugePage) return;
  const auto first = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

namespace {

// Every byte a file or stream gives, in room that starts at its size on disk.
template <typename Source>
std::string readAll(Source& file, size_t size) {
  std::string bytes(size + 1, '\0');
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);  // the file grew
    const size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::string readFileBytes(const std::string& path) {
  InputFile file(path);
  return readAll(file, file.size());
}

std::string readDataBytes(const std::string& path) {
  InputStream stream(path);
  return readAll(stream, stream.fileSize());
}

namespace {

void appendLatin1(std::string& out, uint32_t codePoint) {
  out += codePoint <= 0xff ? static_cast<char>(codePoint) : '?';
}

std::string fromUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xe  ? 3
                 : (lead >> 3) == 0x1e ? 4
                                       : 0;
    if (length == 0 || i + static_cast<size_t>(length) > bytes.size()) {
      out += '?';
      ++i;
      continue;
    }
    uint32_t codePoint = length == 1 ? lead : lead & (0x7f >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      valid = valid && (next & 0xc0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3f);
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    appendLatin1(out, codePoint);
    i += static_cast<size_t>(length);
  }
  return out;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    const uint32_t unit = bigEndian ? (a << 8 | b) : (b << 8 | a);
    if (unit >= 0xdc00 && unit <= 0xdfff) continue;  // second half of a pair: counted once
    appendLatin1(out, unit);
  }
  return out;
}

std::string decodeText(std::string bytes) {
  const std::string_view view(bytes);
  if (view.substr(0, 3) == "\xEF\xBB\xBF") return fromUtf8(view.substr(3));
  if (view.substr(0, 2) == "\xFF\xFE") return fromUtf16(view.substr(2), false);
  if (view.substr(0, 2) == "\xFE\xFF") return fromUtf16(view.substr(2), true);
  return bytes;
}

bool startsWithByteOrderMark(std::string_view bytes) {
  return bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE" ||
         bytes.substr(0, 2) == "\xFE\xFF";
}

}  // namespace

std::string readTextFile(const std::string& path) { return decodeText(readFileBytes(path)); }

std::string readDataText(const std::string& path) { return decodeText(readDataBytes(path)); }

namespace {

constexpr size_t kPieceSize = 4 << 20;

}  // namespace

TextPieces::TextPieces(const std::string& path) : stream_(path) {
  fill();
  if (startsWithByteOrderMark(std::string_view(buffer_.data() + begin_, end_ - begin_))) {
    buffer_ = readDataText(path);  // decoded whole: such files are small in practice
    begin_ = 0;
    end_ = buffer_.size();
    atEnd_ = true;
  }
}

// Reads until the buffer holds a line end (or the file ends), moving what is left
// to the front first.
void TextPieces::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (!atEnd_) {
    // Room for a piece, or for the whole of a smaller file (and one byte to see its end).
    const size_t sizeHint = stream_.sizeHint();
    const size_t room = std::min(kPieceSize - 1, sizeHint) + 1;
    if (buffer_.size() < end_ + room) {
      // A line longer than a piece of a plain file gets room for the rest of the file at
      // once: a buffer grown piece by piece would be cleared and copied each time.
      const bool restKnown = sizeHint != SIZE_MAX && end_ >= kPieceSize;
      const size_t rest = sizeHint > readSoFar_ ? sizeHint - readSoFar_ : 0;
      buffer_.resize(restKnown ? end_ + std::max(room, rest + 1) : end_ + room);
    }
    const size_t got = stream_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
      atEnd_ = true;
      break;
    }
    end_ += got;
    readSoFar_ += got;
    if (end_ - begin_ >= kPieceSize / 2) break;
  }
}

size_t TextPieces::afterLastLineEnd(size_t from, size_t to) const {
  const auto last = [&](char c) {
    const void* found = ::memrchr(buffer_.data() + from, c, to - from);
    return found == nullptr
               ? from
               : static_cast<size_t>(static_cast<const char*>(found) - buffer_.data()) + 1;
  };
  return std::max(last('\n'), last('\r'));
}

bool TextPieces::next(std::string_view& piece) {
  for (;;) {
    if (begin_ == end_ && atEnd_) return false;
    if (atEnd_) {
      piece = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return true;
    }
    // The piece ends after the last line end, unless that is a CR which an LF may
    // still follow: then after the line end before it. Bytes looked at before are not
    // looked at again, so that a line of any length is read in linear time.
    const size_t floor = begin_ + withoutLineEnd_;
    size_t cut = afterLastLineEnd(floor, end_);
    if (cut == end_ && cut > floor && buffer_[cut - 1] == '\r')
      cut = afterLastLineEnd(floor, cut - 1);
    if (cut > floor) {
      piece = std::string_view(buffer_.data() + begin_, cut - begin_);
      begin_ = cut;
      withoutLineEnd_ = 0;
      return true;
    }
    withoutLineEnd_ = end_ - begin_ - (end_ > begin_ && buffer_[end_ - 1] == '\r' ? 1 : 0);
    fill();  // no whole line yet: read on
  }
}

}  // namespace orbenal::core
