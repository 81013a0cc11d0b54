/*
 * Checks that lowerExtension lowers the extension of the last path part, and that the gz check
 * ignores case but needs a dot before the suffix, so 'gz' and 'x.tgz' do not count.
 */
#include "core/file_names.h"

#include <gtest/gtest.h>

namespace orbenal::core {
namespace {

TEST(FileNames, ExtensionsAndTheGzipSuffix) {
  EXPECT_EQ(lowerExtension("/a.b/x.MzML"), ".mzml");
  EXPECT_EQ(lowerExtension("/a.b/plain"), "");
  EXPECT_TRUE(isGzipName("a/x.mgf.gz"));
  EXPECT_TRUE(isGzipName("x.Gz"));
  EXPECT_FALSE(isGzipName("x.mgf"));
  EXPECT_FALSE(isGzipName("gz"));
  EXPECT_FALSE(isGzipName("x.tgz"));
  EXPECT_EQ(withoutGzipSuffix("a/x.mzML.GZ"), "a/x.mzML");
  EXPECT_EQ(withoutGzipSuffix("a/x.mgf"), "a/x.mgf");
  EXPECT_EQ(withoutGzipSuffix(".gz"), "");
}

}  // namespace
}  // namespace orbenal::core
