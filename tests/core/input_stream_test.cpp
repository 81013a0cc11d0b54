/*
 * Writes files into a temporary directory and reads them back through InputStream in 7000-byte
 * reads. Names ending in .gz, in any case, must be inflated whether they hold one member or
 * several, while other names pass their bytes through unchanged. Broken gzip data under such a
 * name must raise an Error whose text is the path followed by the reason.
 */
#include "core/input_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "core/error.h"
#include "core/text.h"
#include "support/test_support.h"

namespace orbenal::core {
namespace {

using test::TempDir;

std::string readInSmallReads(const std::string& path) {
  InputStream stream(path);
  std::string data;
  char buffer[7000];
  // A read of 0 bytes ends the loop; each non-zero count is appended as it came.
  for (size_t got; (got = stream.read(buffer, sizeof buffer)) > 0;) data.append(buffer, got);
  // Once the output is exhausted, the whole file on disk must have been consumed, compressed or
  // not.
  EXPECT_EQ(stream.fileBytesRead(), stream.fileSize());
  return data;
}

TEST(InputStream, GzipNamesAreInflatedWhateverTheirMembers) {
  // Random bytes do not compress: several refills of the compressed piece.
  std::mt19937 random(3);
  // One MiB of pseudo-random bytes followed by 3 MiB of 'a' mixes data that barely compresses with
  // data that compresses very well.
  std::string data(1 << 20, '\0');
  for (char& c : data) c = static_cast<char>(random());
  data += std::string(3 << 20, 'a');
  TempDir dir;
  EXPECT_EQ(readInSmallReads(dir.write("plain.mgf", data)), data);
  EXPECT_EQ(readInSmallReads(dir.write("one.mgf.gz", test::gzipped(data))), data);
  EXPECT_EQ(readInSmallReads(dir.write("three.MGF.GZ", test::gzipped(data, 3))), data);
  // A zero-byte file with a gzip name reads as empty rather than failing, as does a member holding
  // no data.
  EXPECT_EQ(readInSmallReads(dir.write("empty.mgf.gz", "")), "");
  EXPECT_EQ(readInSmallReads(dir.write("empty-member.gz", test::gzipped(""))), "");
  EXPECT_EQ(readDataBytes(dir.file("three.MGF.GZ")), data);
  // Only the name decides: gzip bytes under a plain name stay as they are.
  const std::string packed = test::gzipped("abc");
  EXPECT_EQ(readInSmallReads(dir.write("packed.mgf", packed)), packed);
}

TEST(InputStream, BrokenGzipIsAnErrorNamingTheFile) {
  const std::string data(100000, 'q');
  const std::string good = test::gzipped(data, 2);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"cut inside a member", good.substr(0, good.size() / 3), "gzip data cut short"},
      {"cut before the last trailer", good.substr(0, good.size() - 4), "gzip data cut short"},
      {"not gzip", "plain text\n", "bad gzip data"},
      {"bytes after the last member", good + "junk", "bad gzip data"},
      {"a damaged check sum",
       good.substr(0, good.size() - 8) + "\1\2\3\4" + good.substr(good.size() - 4),
       "bad gzip data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("broken.mgf.gz", c.bytes);
    try {
      readInSmallReads(path);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // The path comes first, then a colon and a space, then the reason.
      EXPECT_EQ(std::string(e.what()), path + ": " + c.error);
    }
  }
}

}  // namespace
}  // namespace orbenal::core
