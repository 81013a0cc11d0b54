// A host that swallows everything a job reports, for the benchmark programs that time
// engine calls without a terminal or a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/host.h"

namespace orbenal::bench {

struct QuietHost : Host {
  void log(std::string_view) override {}
  void progress(int, int) override {}
  void messageBox(std::string_view) override {}
  std::optional<std::string> askSaveFileName() override { return std::nullopt; }
};

}  // namespace orbenal::bench
