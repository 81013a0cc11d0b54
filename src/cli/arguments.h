#pragma once

// The command line's words: which command, its options and files, checked strictly.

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

// What standard error shows: errors only; errors, warnings, message boxes, the progress
// bar and one summary line per file; or the whole log.
enum class Verbosity { Quiet, Normal, Verbose };

struct Arguments {
  std::string command;  // empty for the program's own --help and --version
  bool help = false;
  bool version = false;
  std::vector<SettingAction> settingActions;
  std::optional<std::string> listFile;
  std::optional<std::string> tick;
  std::string logFile;
  Verbosity verbosity = Verbosity::Normal;
  int jobs = 1;  // files worked on at once
  bool keepGoing = false;
  std::string outDir;
  std::vector<std::string> files;
  std::vector<std::string> outputs;   // repair: one --output per file
  std::optional<std::string> toList;  // profile: where the list with the noise goes
};

// Throws UsageError for an unknown command or option, or a missing or refused value.
// With --help or --version the rest of the line is not checked.
Arguments parseArguments(const std::vector<std::string>& words);

// Applies --settings, --set and --format in the order given.
void applySettingActions(FilterSettings& settings, const std::vector<SettingAction>& actions);

// --tick all|none|I,J,...: as the "A" and "N" buttons, or ticks the rows whose "#" is I, J.
void applyTick(lists::PeakListState& list, const std::string& tick);

// Reads a --settings file: its NAME=VALUE lines in order, each with its line number,
// comments and empty lines left out. Throws UsageError naming the file when it
// cannot be read.
struct SettingsLine {
  int64_t number;
  std::string text;
};
std::vector<SettingsLine> readSettingsFile(const std::string& path);

}  // namespace orbenal::cli
