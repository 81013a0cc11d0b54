// Data files read front to back, inflated on the way when their name ends in ".gz".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct z_stream_s;

namespace orbenal::core {

// A file open for reading, closed with the object. Failures (a missing file, a
// folder, a read error) throw an Error naming the file.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to size bytes; 0 at the end of the file.
  size_t read(char* into, size_t size);
  // The size the file has now (it may still change).
  size_t size() const;

 private:
  std::string path_;
  int descriptor_ = -1;
};

// A data file read in order. A ".gz" name is read as gzip (any number of members,
// an empty file being empty data) and inflated a little at a time, so that memory
// does not depend on the file's size. Failures throw an Error naming the file:
// "gzip data cut short", "bad gzip data", and those of InputFile.
class InputStream {
 public:
  explicit InputStream(const std::string& path);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Reads up to size bytes of the data; 0 at its end.
  size_t read(char* into, size_t size);
  // The size of the file on disk when it was opened.
  size_t fileSize() const { return fileSize_; }
  // At least the size of the data, when that is known cheaply: the file's size now for
  // a plain file, unknown (the largest size) for gzip.
  size_t sizeHint() const { return gzip_ ? SIZE_MAX : file_.size(); }
  // The bytes of the file read so far.
  size_t fileBytesRead() const { return fileBytesRead_; }

 private:
  size_t inflate(char* into, size_t size);
  bool refill();
  [[noreturn]] void fail(const char* what) const;

  std::string path_;
  InputFile file_;
  size_t fileSize_;
  size_t fileBytesRead_ = 0;
  // gzip only: the stream, the compressed bytes read ahead, and where a member stands.
  std::unique_ptr<z_stream_s> gzip_;
  std::string compressed_;
  bool inMember_ = false;
  bool fileEnded_ = false;
};

}  // namespace orbenal::core
