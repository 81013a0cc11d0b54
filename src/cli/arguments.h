#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings.h"
#include "lists/peak_list.h"

namespace orbenal::cli {

// A command line the program refuses; exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --set, --settings and --format, kept in the order given.
struct SettingAction {
  enum class Kind { Set, SettingsFile, Format };
  Kind kind;
  std::string value;
};

struct Arguments {
  std::string command;
  std::vector<SettingAction> settingActions;
  std::optional<std::string> listFile;
  std::optional<std::string> tick;
  std::string logFile;
  bool quiet = false;
  int jobs = 1;  // files worked on at once
  std::vector<std::string> files;
  std::vector<std::string> outputs;   // repair: one --output per file
  std::optional<std::string> toList;  // profile: where the list with the noise goes
};

// Throws UsageError for an unknown command or option, or a missing value.
Arguments parseArguments(const std::vector<std::string>& words);

// Applies --settings, --set and --format in the order given.
void applySettingActions(FilterSettings& settings, const std::vector<SettingAction>& actions);

// --tick all|none|I,J,...: as the "A" and "N" buttons, or ticks the rows whose "#" is I, J.
void applyTick(lists::PeakListState& list, const std::string& tick);

std::string usageText();

}  // namespace orbenal::cli
