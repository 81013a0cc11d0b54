#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/conversion_run.h"
#include "core/error.h"
#include "core/host.h"

namespace orbenal::fuzz {

// Swallows everything a job reports.
struct QuietHost : Host {
  void log(std::string_view) override {}
  void progress(int, int) override {}
  void messageBox(std::string_view) override {}
  std::optional<std::string> askSaveFileName() override { return std::nullopt; }
};

// The input as a file in a private folder in memory, as the jobs read files.
inline std::string writeInput(const uint8_t* data, size_t size, const char* name) {
  static const std::string folder = [] {
    char pattern[] = "/dev/shm/orbenal-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
}

// Converts the input as a file of the given name, as the converter window would.
inline void convertInput(const uint8_t* data, size_t size, const char* name) {
  QuietHost host;
  const std::string path = writeInput(data, size, name);
  convert::ConverterState state;
  try {
    convert::BatchConvert(state, convert::ConverterSettings{}, {path}, host);
  } catch (const Error&) {
  }
}

}  // namespace orbenal::fuzz
