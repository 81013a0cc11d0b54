/*
 * Writes a file through a temporary sibling made by mkstemp. Bytes gather in a large string buffer
 * and go out with write(2) until none are left. finish() flushes, gives the file the usual
 * permissions and closes it, and commit() then renames the temporary over the real path. The
 * destructor removes any temporary file not yet renamed, so an exception between construction and
 * commit leaves no partial output.
 */
#include "core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "core/error.h"

namespace orbenal::core {
namespace {

// The permissions a newly created file gets: 0666 less the process's umask.
mode_t newFileMode() {
  // Computed once. The umask can only be read by setting it, so it is set to 0 and put straight
  // back.
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  // The pattern lies beside the final path, so the later rename stays within one folder.
  std::string pattern = path_ + ".tmp-XXXXXX";
  descriptor_ = ::mkstemp(pattern.data());
  if (descriptor_ < 0) {
    throw Error(std::string("Cannot create file: ") + std::strerror(errno), SourcePlace{path_, 0});
  }
  temporaryPath_ = pattern;
  buffer_.reserve(kBufferSize + 4096);
}

// The source is left with descriptor -1 and an empty temporary path, so its destructor neither
// closes nor removes anything.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporaryPath_(std::exchange(other.temporaryPath_, {})),
      buffer_(std::move(other.buffer_)),
      descriptor_(std::exchange(other.descriptor_, -1)) {}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  // An empty temporary path means commit() has already renamed the file; otherwise the unfinished
  // file goes.
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

void OutputFile::write(std::string_view bytes) {
  if (bytes.size() < kBufferSize) {
    buffer_.append(bytes);
    flushIfFull();
    return;
  }
  // The buffered bytes leave first, so the file keeps the order of the calls.
  flush();  // a large block goes out as it is, without a copy into the buffer
  writeAll(bytes);
}

void OutputFile::flush() {
  writeAll(buffer_);
  buffer_.clear();
}

void OutputFile::writeAll(std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  // write may take only part of the bytes, so this loops until none are left; EINTR retries, and
  // any other error throws through fail().
  while (left > 0) {
    const ssize_t written = ::write(descriptor_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(std::strerror(errno));
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

void OutputFile::finish() {
  if (descriptor_ < 0) return;
  flush();
  // Swapping with an empty string frees the buffer's memory, which clear() would keep.
  std::string().swap(buffer_);
  // mkstemp creates the file for its owner only; this gives it the mode a plain new file would
  // get.
  if (::fchmod(descriptor_, newFileMode()) != 0) fail(std::strerror(errno));
  const int descriptor = descriptor_;
  // The descriptor is cleared before close, so a failing close is repeated neither by the
  // destructor nor by a second finish().
  descriptor_ = -1;
  if (::close(descriptor) != 0) fail(std::strerror(errno));
}

void OutputFile::commit() {
  finish();
  // A failed rename throws with the temporary path still set, so the destructor removes it.
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) fail(std::strerror(errno));
  temporaryPath_.clear();
}

void OutputFile::fail(const std::string& what) {
  throw Error("Cannot write file: " + what, SourcePlace{path_, 0});
}

std::function<void()> commitLater(OutputFile file) {
  file.finish();
  // A shared_ptr is used because std::function needs a copyable callable and OutputFile only
  // moves. When the last copy is dropped uncalled, the destructor unlinks the temporary file.
  return [file = std::make_shared<OutputFile>(std::move(file))] { file->commit(); };
}

void writeLinesFile(const std::string& path, const std::vector<std::string>& lines) {
  OutputFile file(path);
  for (const std::string& line : lines) file.writeLine(line);
  file.commit();
}

}  // namespace orbenal::core
