#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbenal::core {

// An output file that appears under its name only when complete: the bytes go to a
// temporary file in the same folder, renamed over the name by commit(). Without a
// commit (an error, an abort) the temporary file is removed and a file that had the
// name before stays untouched. Every failure throws an Error naming the file.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

  void write(std::string_view bytes);
  void writeLine(std::string_view line) {  // the line and CR LF
    write(line);
    write("\r\n");
  }
  // The buffer that write() fills; callers may append to it directly and call
  // flushIfFull() now and then.
  std::string& buffer() { return buffer_; }
  void flushIfFull() {
    if (buffer_.size() >= kBufferSize) flush();
  }
  // Writes what is left and closes the temporary file; it keeps its temporary name
  // until commit().
  void finish();
  void commit();  // finish(), then the rename

  const std::string& path() const { return path_; }

 private:
  static constexpr size_t kBufferSize = 1 << 20;
  void flush();
  void writeAll(std::string_view bytes);
  [[noreturn]] void fail(const std::string& what);

  std::string path_;
  std::string temporaryPath_;
  std::string buffer_;
  int descriptor_ = -1;
};

// Finishes the file now and returns its commit, for a batch that renames its outputs
// in list order; the temporary file goes if the commit is dropped uncalled.
std::function<void()> commitLater(OutputFile file);

// Writes the lines, each followed by CR LF, as one complete file.
void writeLinesFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace orbenal::core
