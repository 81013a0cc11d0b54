/*
 * Builds the --help and --version texts from the shared tables of command_table.h and the window's
 * option table, so help lists the same commands and switches that parsing reads. appendRows lines
 * up two-column rows. programHelp and commandHelp fill those rows and then add fixed text. Only
 * filter and profile get the window's option names; convert gets its own.
 */
#include "cli/help.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "build_info.h"
#include "cli/command_table.h"
#include "core/settings.h"

namespace orbenal::cli {
namespace {

// "  NAME      MEANING", the meanings lined up after the widest name.
void appendRows(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  // The width is the longest name, and every meaning starts two blanks after it. With "--set" (5)
  // and "--jobs N" (8), "--set" is followed by 5 blanks.
  size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [name, meaning] : rows) {
    out += "  " + name + std::string(width - name.size() + 2, ' ') + meaning + "\n";
  }
}

// Gives labels such as "-v, --verbose" and "--set NAME=VALUE".
std::string switchLabel(const SwitchInfo& option) {
  std::string label = option.shortName != nullptr ? std::string(option.shortName) + ", " : "";
  label += option.name;
  if (option.value != nullptr) label += std::string(" ") + option.value;
  return label;
}

const CommandInfo& commandInfo(const std::string& command) {
  for (const CommandInfo& info : kCommandInfos) {
    if (command == info.name) return info;
  }
  // An unknown name falls back to the first entry, filter.
  return kCommandInfos[0];
}

void appendFilterOptionNames(std::string& out) {
  out += "\nOption names for --set and --settings (what each takes, [default]):\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    rows.emplace_back(option.name,
                      optionTakes(option) + " [" + optionDefault(option) + "]: " + option.meaning);
  }
  appendRows(out, rows);
  // --set sets only the named control and runs no reaction of the window.
  out +=
      "A radio button set to 1 selects it and clears the others of its group; setting the\n"
      "selected one to 0 is refused. --set runs no reaction of the window: EMaxPeaks=50\n"
      "does not select RbCropPeaks.\n";
}

void appendConverterOptionNames(std::string& out) {
  out += "\nOption names for --set and --settings (0, 1, true or false, [default]):\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const ConverterOptionInfo& option : kConverterOptions) {
    rows.emplace_back(option.name, std::string("[") + option.defaultValue + "]: " + option.meaning);
  }
  appendRows(out, rows);
}

}  // namespace

std::string programHelp() {
  std::string out = "usage: orbenal COMMAND [OPTIONS] FILE...\n\nCommands:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const CommandInfo& command : kCommandInfos) rows.emplace_back(command.name, command.meaning);
  appendRows(out, rows);
  out +=
      "\nOptions:\n"
      "  -h, --help   show this help and exit\n"
      "  --version    show the version and the build, and exit\n"
      "\n'orbenal COMMAND --help' lists the options of a command. Exit status: 0 done, 1 a\n"
      "job error or a file that failed, 2 a usage error or no usable input file.\n";
  return out;
}

std::string commandHelp(const std::string& command) {
  const CommandInfo& info = commandInfo(command);
  std::string out = "usage: orbenal " + command + " [OPTIONS] " + info.operands + "\n" +
                    info.meaning + "\n\nOptions:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const SwitchInfo& option : kSwitches) {
    // takes() limits the rows to the switches whose commands field names this command.
    if (takes(option, command)) rows.emplace_back(switchLabel(option), option.meaning);
  }
  appendRows(out, rows);
  out += "Every option also takes the form --name=value.\n";
  if (command == "filter" || command == "profile") appendFilterOptionNames(out);
  if (command == "convert") appendConverterOptionNames(out);
  return out;
}

std::string versionText() {
  std::string text = std::string("orbenal ") + kBuildVersion + "\nbuilt with " + kBuildCompiler;
  // The commit is added only when the build recorded one (a non-empty string).
  if (*kBuildCommit != '\0') text += ", commit " + std::string(kBuildCommit);
  return text + "\n";
}

}  // namespace orbenal::cli
