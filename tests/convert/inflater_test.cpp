#include "convert/inflater.h"

#include <gtest/gtest.h>

#include "convert/base64.h"
#include "convert/mzxml_reader.h"
#include "core/error.h"
#include "support/test_support.h"

namespace orbenal::convert {
namespace {

using test::RecordingHost;
using test::TempDir;

TEST(Inflater, GivesTheDataUpToTheLimitAndNoMore) {
  const std::string data(100000, 'x');
  const std::string compressed = test::zlibbed(data);
  Inflater inflater;
  std::string_view inflated;
  EXPECT_EQ(inflater.inflate(compressed, data.size(), inflated), Inflater::Outcome::kDone);
  EXPECT_EQ(inflated, data);
  EXPECT_EQ(inflater.inflate(compressed, data.size() - 1, inflated),
            Inflater::Outcome::kBeyondLimit);
  EXPECT_EQ(inflater.inflate(test::zlibbed(""), 0, inflated), Inflater::Outcome::kDone);
  EXPECT_EQ(inflated, "");
  EXPECT_EQ(inflater.inflate("QUJD", 100, inflated), Inflater::Outcome::kBadData);
  EXPECT_EQ(inflater.inflate(compressed.substr(0, compressed.size() - 1), 1 << 20, inflated),
            Inflater::Outcome::kBadData);
}

std::string zlibScan(const std::string& peaksCount, const std::string& values) {
  return "<mzXML><scan num=\"1\" msLevel=\"1\" peaksCount=\"" + peaksCount +
         "\"><peaks precision=\"32\" byteOrder=\"network\" pairOrder=\"m/z-int\" "
         "compressionType=\"zlib\">" +
         encodeBase64(test::zlibbed(values)) + "</peaks></scan></mzXML>";
}

// A count the file merely declares must not reserve memory: two peaks declared as a
// hundred million read in a child allowed 64 MB more than it has.
TEST(Inflater, AHugeDeclaredPeakCountTakesNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
#else
  TempDir dir;
  const std::string path = dir.write(
      "declared.mzXML", zlibScan("100000000", test::packed<float>({100, 5000, 200, 7000})));
  const int status = test::statusWithLittleMemory(64 << 20, [&] {
    ConverterState state;
    RecordingHost host;
    LoadMZXML(state, path, host);
    return state.LScanTable[1].PeakMZ.size() == 3 ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
#endif
}

// 256 MB of zeros in a 260 kB block, declared as one peak, is refused before it is
// inflated far.
TEST(Inflater, ZerosFarBeyondTheDeclaredPeaksAreAnError) {
  TempDir dir;
  const std::string zeros(256 << 20, '\0');
  const std::string input = dir.write("zeros.mzXML", zlibScan("1", zeros));
  ConverterState state;
  RecordingHost host;
  try {
    LoadMZXML(state, input, host);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              input + ":1: scan 1: zlib peaks hold more than the 1 peaks declared");
  }
}

}  // namespace
}  // namespace orbenal::convert
