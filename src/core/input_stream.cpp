/*
 * Reads a file through a POSIX descriptor and, for names ending in ".gz", through zlib as well.
 * InputStream::read hands plain files straight to InputFile. For gzip it goes to inflate, which
 * calls refill for another 256 KiB piece each time its input runs dry. inMember_ records whether a
 * gzip member is open, so bytes after one member's end start the next, and a file that ends inside
 * a member is an error. Each failure throws an Error that carries the path.
 */
#include "core/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/error.h"
#include "core/file_names.h"

namespace orbenal::core {
namespace {

// The compressed bytes read per refill, which bound the read-ahead memory whatever the file's
// size.
constexpr size_t kCompressedPiece = 256 << 10;

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) {
    throw Error(std::string("Cannot open file: ") + std::strerror(errno), SourcePlace{path, 0});
  }
  struct stat info {};
  // A folder opens for reading but holds no data, so it is reported as EISDIR; a failing fstat
  // reports its own errno.
  const int error = ::fstat(descriptor_, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(descriptor_);
    throw Error(std::string("Cannot read file: ") + std::strerror(error), SourcePlace{path, 0});
  }
}

InputFile::~InputFile() { ::close(descriptor_); }

size_t InputFile::read(char* into, size_t size) {
  // A read interrupted by a signal is retried; any other failure throws.
  for (;;) {
    const ssize_t got = ::read(descriptor_, into, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) {
      throw Error(std::string("Cannot read file: ") + std::strerror(errno), SourcePlace{path_, 0});
    }
  }
}

size_t InputFile::size() const {
  struct stat info {};
  return ::fstat(descriptor_, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size)
                                                              : 0;
}

InputStream::InputStream(const std::string& path)
    : path_(path), file_(path), fileSize_(file_.size()) {
  if (!isGzipName(path)) return;
  gzip_ = std::make_unique<z_stream>();
  // 16 + the largest window: gzip framing only, with its CRC and length checked.
  if (inflateInit2(gzip_.get(), 16 + MAX_WBITS) != Z_OK) {
    gzip_.reset();
    throw Error("out of memory");
  }
}

InputStream::~InputStream() {
  if (gzip_) inflateEnd(gzip_.get());
}

void InputStream::fail(const char* what) const { throw Error(what, SourcePlace{path_, 0}); }

size_t InputStream::read(char* into, size_t size) {
  if (size == 0) return 0;
  if (!gzip_) {
    const size_t got = file_.read(into, size);
    fileBytesRead_ += got;
    return got;
  }
  return inflate(into, size);
}

// Reads the next compressed bytes once the last ones are used up; false at the file's end.
bool InputStream::refill() {
  if (fileEnded_) return false;
  compressed_.resize(kCompressedPiece);
  const size_t got = file_.read(compressed_.data(), compressed_.size());
  fileBytesRead_ += got;
  fileEnded_ = got == 0;
  gzip_->next_in = reinterpret_cast<Bytef*>(compressed_.data());
  gzip_->avail_in = static_cast<uInt>(got);
  return got > 0;
}

size_t InputStream::inflate(char* into, size_t size) {
  z_stream& stream = *gzip_;
  stream.next_out = reinterpret_cast<Bytef*>(into);
  // zlib counts in uInt, so one call fills at most UINT32_MAX bytes, and the caller gets a shorter
  // read.
  stream.avail_out = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
  const uInt room = stream.avail_out;
  // The loop runs until some output appears, because a call can use up input such as a member's
  // header without writing anything, and returning 0 there would look like the end of the data.
  while (stream.avail_out == room) {
    if (stream.avail_in == 0 && !refill()) {
      if (inMember_) fail("gzip data cut short");
      break;  // the last member ended with the file
    }
    if (!inMember_) {
      // Bytes after a member begin the next one.
      if (inflateReset(&stream) != Z_OK) fail("bad gzip data");
      inMember_ = true;
    }
    const int result = ::inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      inMember_ = false;
    } else if (result == Z_BUF_ERROR) {
      // No progress possible: it needs more input, which refill() reads next time.
      if (stream.avail_in != 0) fail("bad gzip data");
    } else if (result != Z_OK) {
      fail(result == Z_MEM_ERROR ? "out of memory" : "bad gzip data");
    }
  }
  // The bytes written by this call; 0 only when the file ended outside a member.
  return room - stream.avail_out;
}

}  // namespace orbenal::core
