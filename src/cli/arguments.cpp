/*
 * Turns a command line into an Arguments value and applies its setting actions. parseArguments
 * checks the command, then walks the words, matching each option against kSwitches and the
 * commands that take it, and collects files; --set, --settings and --format are only recorded, in
 * order, for applySettingActions to replay onto a FilterSettings later. applyTick ticks list
 * entries by number.
 */
#include "cli/arguments.h"

#include <charconv>

#include "cli/command_table.h"
#include "core/error.h"
#include "core/text.h"

namespace orbenal::cli {

// The switch's commands field lists the commands that accept it, separated by spaces.
bool takes(const SwitchInfo& option, std::string_view command) {
  for (std::string_view name : core::SplitOnChar(option.commands, ' ')) {
    if (name == command) return true;
  }
  return false;
}

const SwitchInfo* findSwitch(std::string_view word) {
  for (const SwitchInfo& option : kSwitches) {
    // Matches the long name, or the short name where one exists.
    if (word == option.name || (option.shortName != nullptr && word == option.shortName)) {
      return &option;
    }
  }
  return nullptr;
}

namespace {

std::string knownOptionNames() {
  std::string names;
  for (size_t i = 0; i < kOptionCount; ++i) names += std::string(i ? " " : "") + kOptions[i].name;
  return names;
}

// Splits at the first '=', so the value may itself hold '=': "NAME=a=b" sets NAME to "a=b". An
// unknown name lists every known option; for a known name, setOption's refusal message is thrown.
void applySet(FilterSettings& settings, const std::string& pair) {
  const size_t equals = pair.find('=');
  if (equals == std::string::npos) throw UsageError("--set takes NAME=VALUE, not '" + pair + "'");
  const std::string name = pair.substr(0, equals);
  if (findOption(name) == nullptr) {
    throw UsageError("unknown option '" + name + "'; known options: " + knownOptionNames());
  }
  if (auto refused = setOption(settings, name, pair.substr(equals + 1))) throw UsageError(*refused);
}

void applySettingsFile(FilterSettings& settings, const std::string& path) {
  for (const SettingsLine& line : readSettingsFile(path)) {
    try {
      applySet(settings, line.text);
    } catch (const UsageError& e) {
      // Errors from a settings file carry its path and the line number counted by core::Lines.
      throw UsageError(path + ":" + std::to_string(line.number) + ": " + e.what());
    }
  }
}

bool isCommand(std::string_view word) {
  for (const CommandInfo& command : kCommandInfos) {
    if (word == command.name) return true;
  }
  return false;
}

int parseJobs(const std::string& value) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  // from_chars must use every character and give at least 1: "4" passes, while "4x", " 4", "0" and
  // "-2" fail.
  if (error != std::errc() || end != value.data() + value.size() || jobs < 1) {
    throw UsageError("--jobs takes a whole number from 1, not '" + value + "'");
  }
  return jobs;
}

// Stores one option with its value (nullptr for a switch) in the arguments.
void takeOption(Arguments& arguments, const SwitchInfo& option, const std::string* value) {
  const std::string_view name = option.name;
  using Kind = SettingAction::Kind;
  if (name == "--help") {
    arguments.help = true;
  } else if (name == "--quiet") {
    arguments.verbosity = Verbosity::Quiet;
  } else if (name == "--verbose") {
    arguments.verbosity = Verbosity::Verbose;
  } else if (name == "--keep-going") {
    arguments.keepGoing = true;
  } else if (name == "--set") {
    arguments.settingActions.push_back({Kind::Set, *value});
  } else if (name == "--settings") {
    arguments.settingActions.push_back({Kind::SettingsFile, *value});
  } else if (name == "--format") {
    if (*value != "mgf" && *value != "mgx") {
      throw UsageError("--format takes mgf or mgx, not '" + *value + "'");
    }
    arguments.settingActions.push_back({Kind::Format, *value});
  } else if (name == "--list") {
    arguments.listFile = *value;
  } else if (name == "--tick") {
    arguments.tick = *value;
  } else if (name == "--log") {
    arguments.logFile = *value;
  } else if (name == "--jobs") {
    arguments.jobs = parseJobs(*value);
  } else if (name == "--out-dir") {
    if (value->empty()) throw UsageError("--out-dir takes a folder name");
    arguments.outDir = *value;
  } else if (name == "--to-list") {
    arguments.toList = *value;
  } else if (name == "--output") {
    arguments.outputs.push_back(*value);
  }
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& words) {
  Arguments arguments;
  if (words.empty()) throw UsageError("no command given");
  // --help and --version count here only as the first word; anywhere else --version is looked up
  // as an option of the command.
  if (words[0] == "--help" || words[0] == "-h") {
    arguments.help = true;
    return arguments;
  }
  if (words[0] == "--version") {
    arguments.version = true;
    return arguments;
  }
  if (!isCommand(words[0])) throw UsageError("unknown command '" + words[0] + "'");
  arguments.command = words[0];
  // --help anywhere before "--" wins over whatever else the line holds.
  for (size_t i = 1; i < words.size() && words[i] != "--"; ++i) {
    // --help is searched for before any option is parsed, so an unknown option or a missing value
    // later on the line does not stop help from showing.
    if (words[i] == "--help" || words[i] == "-h") {
      arguments.help = true;
      return arguments;
    }
  }
  bool optionsEnded = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A word shorter than two characters or not starting with '-' is a file, so a lone "-" is a
    // file, as is every word after "--".
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      arguments.files.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Only long options may carry "=value" in the same word; a short one written as "-x=1" is
    // looked up whole.
    const size_t equals = word.compare(0, 2, "--") == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const SwitchInfo* option = findSwitch(name);
    if (option == nullptr || !takes(*option, arguments.command)) {
      throw UsageError("unknown option '" + name + "' for " + arguments.command);
    }
    if (option->value == nullptr) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
      takeOption(arguments, *option, nullptr);
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      // Otherwise the next word is the value, even if it starts with '-'.
      value = words[++i];
    } else {
      throw UsageError(name + " needs a value: " + option->value);
    }
    takeOption(arguments, *option, &value);
  }
  // gui needs no file; the other commands need at least one, and repair pairs files with --output
  // names by count.
  if (arguments.command == "gui") return arguments;
  if (arguments.files.empty()) throw UsageError("no FILE given");
  if (arguments.command == "repair" && arguments.outputs.size() != arguments.files.size()) {
    throw UsageError("repair takes one --output NAME per FILE");
  }
  return arguments;
}

std::vector<SettingsLine> readSettingsFile(const std::string& path) {
  std::string text;
  try {
    text = core::readTextFile(path);
  } catch (const Error& e) {
    throw UsageError(std::string("--settings: ") + e.what());
  }
  std::vector<SettingsLine> lines;
  for (const auto& [number, line] : core::Lines(text)) {
    // Blank lines and lines whose first character is '#' are skipped; kept lines keep their
    // numbers for error messages.
    if (line.empty() || line.front() == '#') continue;
    lines.push_back({static_cast<int64_t>(number), std::string(line)});
  }
  return lines;
}

// Actions run in the order given, each overwriting what earlier ones set, so a later --set beats
// an earlier settings file and the other way round.
void applySettingActions(FilterSettings& settings, const std::vector<SettingAction>& actions) {
  for (const SettingAction& action : actions) {
    switch (action.kind) {
      case SettingAction::Kind::Set:
        applySet(settings, action.value);
        break;
      case SettingAction::Kind::SettingsFile:
        applySettingsFile(settings, action.value);
        break;
      case SettingAction::Kind::Format:
        // --format becomes a --set of the matching radio option.
        applySet(settings, action.value == "mgx" ? "RbMGX=1" : "RbMGF=1");
        break;
    }
  }
}

// Besides "all" and "none", takes a comma list of "#" numbers; each must match at least one row
// with boxes, and every matching row is ticked. A number list only sets ticks, never clears them.
void applyTick(lists::PeakListState& list, const std::string& tick) {
  if (tick == "all") return lists::Button4Click(list);
  if (tick == "none") return lists::Button5Click(list);
  for (std::string_view number : core::SplitOnChar(tick, ',')) {
    bool found = false;
    for (lists::GridRow& row : list.Grid) {
      if (row.hasBoxes && row.number == number) {
        row.selected = true;
        found = true;
      }
    }
    if (!found) throw UsageError("--tick: no list entry numbered '" + std::string(number) + "'");
  }
}

}  // namespace orbenal::cli
