#include "cli/commands.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/terminal_host.h"
#include "core/error.h"
#include "core/numbers.h"
#include "filter/file_selection.h"
#include "filter/run.h"
#include "lists/peak_list.h"

namespace orbenal::cli {
namespace {

int runFilter(const Arguments& arguments, TerminalHost& host) {
  FilterState state;
  FilterSettings settings;
  lists::PeakListState list;
  try {
    lists::ReadInExclusionlist(list, arguments.listFile.value_or(lists::kInExclusionListName),
                               host);
  } catch (const Error& e) {
    host.messageBox(e.what());
  }
  const std::vector<std::string> files = filter::selectFiles(arguments.files, settings, host);
  applySettingActions(settings, arguments.settingActions);
  if (arguments.tick) applyTick(list, *arguments.tick);
  state.MzTolerance = core::toSingle(core::lenientFloat(settings.EMZtolerance));
  filter::BStartClick(state, settings, list, files, host);
  return 0;
}

}  // namespace

int runCommand(const std::vector<std::string>& words) {
  Arguments arguments;
  try {
    arguments = parseArguments(words);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orbenal: %s\n%s", e.what(), usageText().c_str());
    return 2;
  }
  try {
    TerminalHost host(!arguments.quiet && ::isatty(STDERR_FILENO), arguments.logFile);
    try {
      return runFilter(arguments, host);
    } catch (const Error& e) {
      host.log(std::string("Error: ") + e.what());
      return 1;
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orbenal: %s\n", e.what());
    return 2;
  } catch (const Error& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
    return 1;
  }
}

}  // namespace orbenal::cli
