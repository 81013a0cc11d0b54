#include "cli/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/interruption.h"
#include "cli/terminal_host.h"
#include "convert/conversion_run.h"
#include "core/error.h"
#include "core/output_file.h"
#include "filter/file_selection.h"
#include "filter/run.h"
#include "lists/peak_list.h"
#include "mgf/merge.h"
#include "mgf/repair.h"
#include "noise/noise_profile.h"

namespace orbenal::cli {
namespace {

// What the window holds when a job starts: the list read at start-up, the chosen
// files, the options and the ticks, in the order the window would set them.
struct Session {
  FilterSettings settings;
  lists::PeakListState list;
  std::vector<std::string> files;
  float tolerance = 0;
};

Session startSession(const Arguments& arguments, Host& host, bool readsList) {
  Session session;
  if (readsList) {
    try {
      lists::ReadInExclusionlist(session.list,
                                 arguments.listFile.value_or(lists::kInExclusionListName), host);
    } catch (const Error& e) {
      host.messageBox(e.what());
    }
  }
  session.files = filter::selectFiles(arguments.files, session.settings, host);
  applySettingActions(session.settings, arguments.settingActions);
  if (arguments.tick) applyTick(session.list, *arguments.tick);
  session.tolerance = mzTolerance(session.settings);
  return session;
}

int runFilter(const Arguments& arguments, TerminalHost& host) {
  Session session = startSession(arguments, host, true);
  FilterState state;
  state.MzTolerance = session.tolerance;
  filter::BStartClick(state, session.settings, session.list, session.files, host, arguments.jobs);
  return 0;
}

int runProfile(const Arguments& arguments, TerminalHost& host) {
  Session session = startSession(arguments, host, true);
  noise::NoiseState noise;
  noise::BPersistentClick(noise, session.settings, session.tolerance, session.files, host);
  if (arguments.toList) {
    noise::ProfileToExclusion(noise, session.settings, session.list, host);
    core::writeLinesFile(*arguments.toList, lists::formatPeakList(session.list.PeakList));
  }
  return 0;
}

int runRepair(const Arguments& arguments, TerminalHost& host) {
  // Each file passes the dialog's check on its own, so that its --output stays with it.
  FilterSettings settings;
  std::vector<std::string> files;
  std::deque<std::string> answers;
  for (size_t i = 0; i < arguments.files.size(); ++i) {
    for (std::string& file : filter::selectFiles({arguments.files[i]}, settings, host)) {
      files.push_back(std::move(file));
      answers.push_back(arguments.outputs[i]);
    }
  }
  host.setSaveAnswers(std::move(answers));
  FilterState state;
  mgf::BFileRepairClick(state, files, host);
  return 0;
}

int runMerge(const Arguments& arguments, TerminalHost& host) {
  const Session session = startSession(arguments, host, false);
  return mgf::Button8Click(session.files, host) ? 0 : 1;
}

int runConvert(const Arguments& arguments, TerminalHost& host) {
  convert::ConverterSettings settings;
  for (const SettingAction& action : arguments.settingActions) {
    const size_t equals = action.value.find('=');
    if (action.kind != SettingAction::Kind::Set || equals == std::string::npos) {
      throw UsageError("convert takes only --set CbAutoCorrect=0|1");
    }
    if (auto refused = convert::setConverterOption(settings, action.value.substr(0, equals),
                                                   action.value.substr(equals + 1))) {
      throw UsageError(*refused);
    }
  }
  std::vector<std::string> files;
  for (const std::string& name : arguments.files) {
    files.push_back(std::filesystem::absolute(name).lexically_normal().string());
  }
  convert::ConverterState state;
  convert::Button2Click(state, settings, files, host, arguments.jobs);
  return 0;
}

int runJob(const Arguments& arguments, TerminalHost& host) {
  if (arguments.command == "convert") return runConvert(arguments, host);
  if (arguments.command == "profile") return runProfile(arguments, host);
  if (arguments.command == "repair") return runRepair(arguments, host);
  if (arguments.command == "merge") return runMerge(arguments, host);
  return runFilter(arguments, host);
}

// "gui": the window is a program of its own beside this one, so that the command line
// needs no window system.
int startWindow(const std::vector<std::string>& words) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string window = (self.parent_path() / "orbenal-gui").string();
  std::vector<char*> argv{const_cast<char*>(window.c_str())};
  for (size_t i = 1; i < words.size(); ++i) argv.push_back(const_cast<char*>(words[i].c_str()));
  argv.push_back(nullptr);
  ::execv(window.c_str(), argv.data());
  std::fprintf(stderr, "Error: %s: Cannot start the window: %s\n", window.c_str(),
               std::strerror(errno));
  return 1;
}

}  // namespace

int runCommand(const std::vector<std::string>& words) {
  if (!words.empty() && words[0] == "gui") return startWindow(words);
  Arguments arguments;
  try {
    arguments = parseArguments(words);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orbenal: %s\n%s", e.what(), usageText().c_str());
    return 2;
  }
  catchInterruptions();
  try {
    TerminalHost host(!arguments.quiet && ::isatty(STDERR_FILENO), arguments.logFile);
    const auto interrupted = [&host] {
      host.log("Interrupted");
      return interruptedStatus(interruptingSignal());
    };
    try {
      const int status = runJob(arguments, host);
      // A signal after the last piece of work still ends the run as interrupted.
      return interruptingSignal() == 0 ? status : interrupted();
    } catch (const UsageError&) {
      throw;
    } catch (const std::exception& e) {  // the engine's errors, or out of memory or threads
      host.log(std::string("Error: ") + e.what());
      return 1;
    } catch (const Stopped&) {
      return interrupted();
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
