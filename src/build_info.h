#pragma once

// What a build knows about itself, for --version and the about window; written by
// cmake/build_info.cmake at each build.

namespace orbenal {

extern const char* const kBuildVersion;   // the project's version, "0.1"
extern const char* const kBuildCompiler;  // "GNU 12.2.0"
extern const char* const kBuildCommit;    // the source's git commit, "" when unknown

}  // namespace orbenal
