#pragma once

#include "core/simd.h"

#if ORBENAL_SSE2
#include <emmintrin.h>
#endif

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/input_stream.h"

namespace orbenal::core {

// Pieces of text between separators; a piece that holds nothing but blanks and
// control characters is dropped, the others are kept unchanged (never trimmed).
std::vector<std::string_view> SplitOnChar(std::string_view text, char separator);
std::vector<std::string_view> SplitOnTab(std::string_view text);

std::string RemoveBlanks(std::string_view text);  // deletes every character 32
std::string CommaToPoint(std::string_view text);  // every ',' becomes '.'

// A scan marker line ("BEGIN IONS", "END IONS"), blanks and tabs at its ends allowed.
inline bool isMarkerLine(std::string_view line, std::string_view marker) {
  size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
  if (line.size() - first < marker.size() || line.compare(first, marker.size(), marker) != 0) {
    return false;
  }
  for (size_t i = first + marker.size(); i < line.size(); ++i) {
    if (line[i] != ' ' && line[i] != '\t') return false;
  }
  return true;
}

// Past the line end at p (CR LF, LF or CR); p itself at the end of the text.
inline const char* skipLineEnd(const char* p, const char* end) {
  if (p == end) return p;
  return p + ((*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1);
}

// The line ends (CR or LF) of a text, found 64 bytes at a time. A reader that takes
// each line's end from here need not wait for its own reading of the line to know
// where the next one starts, so that lines can be worked on side by side.
class LineEndFinder {
 public:
  explicit LineEndFinder(std::string_view text)
      : end_(text.data() + text.size()), block_(text.data()) {}

  // The first CR or LF at or after p (p no earlier than the last call's), or the end.
  const char* from(const char* p) {
    for (;;) {
      const auto offset = static_cast<size_t>(p - block_);
      if (offset < known_) {
        const uint64_t ahead = ends_ & (~uint64_t{0} << offset);
        if (ahead != 0) return block_ + __builtin_ctzll(ahead);
        p = block_ + known_;
      }
      if (end_ - p < 64) return scalarFrom(p);
      block_ = p;
      ends_ = endsIn(p);
      known_ = 64;
    }
  }

 private:
  static uint64_t endsIn(const char* p) {
    uint64_t ends = 0;
#if ORBENAL_SSE2
    for (size_t k = 0; k < 4; ++k) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
      ends |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(found))) << (16 * k);
    }
#else
    for (size_t k = 0; k < 64; ++k) {
      ends |= static_cast<uint64_t>(p[k] == '\n' || p[k] == '\r') << k;
    }
#endif
    return ends;
  }

  const char* scalarFrom(const char* p) const {
    while (p < end_ && *p != '\n' && *p != '\r') ++p;
    return p;
  }

  const char* end_;
  const char* block_;  // from here known_ bytes (0 or 64) have their line ends in ends_
  size_t known_ = 0;
  uint64_t ends_ = 0;  // bit k: block_[k] is CR or LF
};

// The lines of a text: each ends at CR LF, LF or CR; a final line without an end
// counts, an empty text has no lines.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  struct Line {
    int64_t number;  // 1-based
    std::string_view text;
  };

  class Iterator {
   public:
    Iterator(std::string_view text, size_t position, int64_t number)
        : text_(text), ends_(text), position_(position), number_(number) {
      advance();
    }
    Line operator*() const { return {number_, current_}; }
    Iterator& operator++() {
      advance();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return done_ != other.done_; }

   private:
    void advance();
    std::string_view text_;
    LineEndFinder ends_;  // looks at each byte once, whatever the lines end with
    size_t position_;
    int64_t number_;
    std::string_view current_;
    bool done_ = false;
  };

  Iterator begin() const { return Iterator(text_, 0, 0); }
  Iterator end() const { return Iterator(std::string_view(), 0, -1); }

 private:
  std::string_view text_;
};

// The whole file as single-byte text: a UTF-8 or UTF-16 byte-order mark selects that
// encoding (characters beyond Latin-1 become '?'), otherwise the bytes stay as they
// are. Throws an Error naming the file when it cannot be read.
std::string readTextFile(const std::string& path);

// Asks the kernel to back a large buffer with huge pages, which saves most of the page
// faults of touching it the first time. A hint only: it may be ignored.
void preferHugePages(const void* data, size_t bytes);

// The whole file's bytes.
std::string readFileBytes(const std::string& path);

// The whole data of a data file: its bytes, inflated when the name ends in ".gz";
// readDataText decodes them as readTextFile does.
std::string readDataBytes(const std::string& path);
std::string readDataText(const std::string& path);

// A data file (inflated when its name ends in ".gz") read a few megabytes at a time, in pieces of
// whole lines (only the last piece of the file may end without a line end, and a CR LF pair is
// never cut). A file with a byte-order mark is decoded whole and given as one piece. Memory holds
// one piece, however large the file.
class TextPieces {
 public:
  explicit TextPieces(const std::string& path);

  // The next piece; false at the end of the file.
  bool next(std::string_view& piece);
  // The file's size when it was opened, and how much of it has been read.
  size_t fileSize() const { return stream_.fileSize(); }
  size_t fileBytesRead() const { return stream_.fileBytesRead(); }

 private:
  void fill();
  // Just past the last CR or LF in buffer_[from, to), or from when there is none.
  size_t afterLastLineEnd(size_t from, size_t to) const;

  InputStream stream_;
  std::string buffer_;
  size_t begin_ = 0;  // the unreturned bytes are buffer_[begin_, end_)
  size_t end_ = 0;
  size_t withoutLineEnd_ = 0;  // how many bytes from begin_ on are known to hold none
  size_t readSoFar_ = 0;       // bytes of the file read
  bool atEnd_ = false;
};

}  // namespace orbenal::core
