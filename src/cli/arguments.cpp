#include "cli/arguments.h"

#include "core/error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace orbenal::cli {
namespace {

const char* const kCommands[] = {"filter", "profile", "repair", "merge", "convert"};

std::string knownOptionNames() {
  std::string names;
  for (size_t i = 0; i < kOptionCount; ++i) names += std::string(i ? " " : "") + kOptions[i].name;
  return names;
}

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
  std::string text;
  try {
    text = core::readTextFile(path);
  } catch (const Error& e) {
    throw UsageError(std::string("--settings: ") + e.what());
  }
  for (const auto& [number, line] : core::Lines(text)) {
    if (line.empty() || line.front() == '#') continue;
    try {
      applySet(settings, std::string(line));
    } catch (const UsageError& e) {
      throw UsageError(path + ":" + std::to_string(number) + ": " + e.what());
    }
  }
}

}  // namespace

std::string usageText() {
  return "usage: orbenal filter  [OPTIONS] FILE...   filter run; outputs next to the inputs\n"
         "       orbenal profile [OPTIONS] [--to-list FILE] FILE...   noise profile\n"
         "       orbenal repair  FILE... --output NAME...   one NAME per FILE; \"\" skips it\n"
         "       orbenal merge   FILE...   all files into Merged.txt beside the last\n"
         "       orbenal convert [--set CbAutoCorrect=0|1] [--jobs N] FILE...   mzXML, mzML "
         "(or .gz) into FILE.MGX\n"
         "       orbenal gui   the window\n"
         "options:\n"
         "  --set NAME=VALUE   set one option by its control name (repeatable)\n"
         "  --settings FILE    NAME=VALUE lines, # comments\n"
         "  --format mgf|mgx   output format\n"
         "  --list FILE        the peak inclusion/exclusion list (default InExclusionList.txt)\n"
         "  --tick all|none|I,J,...   the list entries whose \"Selected\" box is ticked\n"
         "  --log FILE         also write the log lines to FILE\n"
         "  --quiet            no progress bar\n"
         "  --jobs N           filter, convert: up to N threads, N files at once (the log\n"
         "                     stays in list order); spare threads read a file in parts\n";
}

Arguments parseArguments(const std::vector<std::string>& words) {
  if (words.empty()) throw UsageError("no command given");
  Arguments arguments;
  arguments.command = words[0];
  bool known = false;
  for (const char* command : kCommands) known = known || arguments.command == command;
  if (!known) throw UsageError("unknown command '" + arguments.command + "'");
  bool optionsEnded = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
      arguments.files.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--quiet") {
      arguments.quiet = true;
      continue;
    }
    if (i + 1 >= words.size()) throw UsageError(word + " needs a value");
    const std::string& value = words[++i];
    using Kind = SettingAction::Kind;
    if (word == "--set") {
      arguments.settingActions.push_back({Kind::Set, value});
    } else if (word == "--settings") {
      arguments.settingActions.push_back({Kind::SettingsFile, value});
    } else if (word == "--format") {
      if (value != "mgf" && value != "mgx") throw UsageError("--format takes mgf or mgx");
      arguments.settingActions.push_back({Kind::Format, value});
    } else if (word == "--list") {
      arguments.listFile = value;
    } else if (word == "--tick") {
      arguments.tick = value;
    } else if (word == "--log") {
      arguments.logFile = value;
    } else if (word == "--jobs" &&
               (arguments.command == "filter" || arguments.command == "convert")) {
      const int32_t jobs = core::lenientInt(value);
      if (jobs < 1 || std::to_string(jobs) != value)
        throw UsageError("--jobs takes a whole number from 1");
      arguments.jobs = jobs;
    } else if (word == "--to-list" && arguments.command == "profile") {
      arguments.toList = value;
    } else if (word == "--output" && arguments.command == "repair") {
      arguments.outputs.push_back(value);
    } else {
      throw UsageError("unknown option '" + word + "'");
    }
  }
  if (arguments.files.empty()) throw UsageError("no FILE given");
  if (arguments.command == "repair" && arguments.outputs.size() != arguments.files.size()) {
    throw UsageError("repair takes one --output NAME per FILE");
  }
  return arguments;
}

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
        applySet(settings, action.value == "mgx" ? "RbMGX=1" : "RbMGF=1");
        break;
    }
  }
}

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
