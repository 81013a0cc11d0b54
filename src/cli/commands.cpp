/*
 * Turns a parsed command line into one job and maps its outcome to an exit status. runCommand
 * parses the words, prints help or version text, hands "gui" to a separate program, and otherwise
 * builds a TerminalHost and dispatches through runJob to one runner per command. The filter,
 * profile and merge runners first build a Session (list, chosen files, settings, tolerance) with
 * startSession. Filter and convert then read each file's result back from the host through
 * batchStatus. Usage errors end with status 2 and a hint line; errors from a job end with status
 * 1.
 */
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
#include "cli/command_table.h"
#include "cli/help.h"
#include "cli/summary.h"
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

// Runs its steps in a fixed order. The list is read first, then files are chosen while the
// settings still hold their defaults, then --set and --settings are applied, and only then are the
// ticks set, so they act on the list as read. The tolerance is taken last, so a --set that changes
// it counts.
Session startSession(const Arguments& arguments, Host& host, bool readsList) {
  Session session;
  if (readsList) {
    // A list that cannot be read is reported as a message box rather than failing the command, and
    // the run goes on.
    try {
      lists::ReadInExclusionlist(session.list,
                                 arguments.listFile.value_or(lists::kInExclusionListName), host);
    } catch (const Error& e) {
      host.messageBox(e.what());
    }
  }
  // selectFiles sees the settings before --set and --settings are applied.
  session.files = filter::selectFiles(arguments.files, session.settings, host);
  applySettingActions(session.settings, arguments.settingActions);
  if (arguments.tick) applyTick(session.list, *arguments.tick);
  session.tolerance = mzTolerance(session.settings);
  return session;
}

// Status 2 when the dialog's check left no file (the job has shown its hint).
constexpr int kNoUsableFile = 2;

// Prints the error line and gives status 2.
int noUsableFile(TerminalHost& host) {
  host.say("Error: no usable input file");
  return kNoUsableFile;
}

// A non-empty --out-dir is made absolute and normalised: with working folder /data,
// "x/../filtered" becomes "/data/filtered". It is created along with any missing parents before
// any file is worked on. If it cannot be created, an Error naming the folder is thrown.
BatchOptions batchOptions(const Arguments& arguments) {
  BatchOptions batch{arguments.keepGoing, arguments.outDir};
  if (batch.outputFolder.empty()) return batch;
  batch.outputFolder = std::filesystem::absolute(batch.outputFolder).lexically_normal().string();
  std::error_code error;
  std::filesystem::create_directories(batch.outputFolder, error);
  if (error) throw Error("Cannot create folder: " + error.message(), {batch.outputFolder, 0});
  return batch;
}

// 1 when a file failed under --keep-going (naming the files), else 0; 2 when no file
// gave a result at all.
int batchStatus(TerminalHost& host) {
  // No result at all means no file got past selection, which gives status 2 rather than 1.
  if (host.results().empty()) return noUsableFile(host);
  std::string failed;
  size_t count = 0;
  for (const FileResult& result : host.results()) {
    if (result.error.empty()) continue;
    // The count++ test leaves out the separator before the first name. If a.mgf and b.mgf fail,
    // the list reads "a.mgf, b.mgf".
    failed += (count++ ? ", " : "") + displayPath(result.input);
  }
  if (count == 0) return 0;
  // For example: "Error: 2 of 5 files failed: a.mgf, b.mgf".
  host.say("Error: " + std::to_string(count) + " of " + std::to_string(host.results().size()) +
           " files failed: " + failed);
  return 1;
}

// The filter state's tolerance comes from the session, so it reflects --set.
int runFilter(const Arguments& arguments, TerminalHost& host) {
  Session session = startSession(arguments, host, true);
  FilterState state;
  state.MzTolerance = session.tolerance;
  const BatchOptions batch = batchOptions(arguments);
  filter::BStartClick(state, session.settings, session.list, session.files, host, arguments.jobs,
                      batch);
  return batchStatus(host);
}

// The empty-files check comes after BPersistentClick, so the job shows its hint first.
int runProfile(const Arguments& arguments, TerminalHost& host) {
  Session session = startSession(arguments, host, true);
  noise::NoiseState noise;
  noise::BPersistentClick(noise, session.settings, session.tolerance, session.files, host);
  if (session.files.empty()) return noUsableFile(host);
  std::string summary = "profile: " + std::to_string(noise.ProfileScanTotal) + " scans, " +
                        std::to_string(noise.Chart.size()) + " bins listed";
  if (arguments.toList) {
    // The size before is kept so the summary can count only the rows ProfileToExclusion added.
    // With 12 rows before and 20 after, it reads "8 NOISE rejectors". The file written holds the
    // whole list, old rows included.
    const size_t before = session.list.PeakList.size();
    noise::ProfileToExclusion(noise, session.settings, session.list, host);
    core::writeLinesFile(*arguments.toList, lists::formatPeakList(session.list.PeakList));
    summary += ", " + std::to_string(session.list.PeakList.size() - before) +
               " NOISE rejectors -> " + *arguments.toList;
  }
  host.say(summary);
  return 0;
}

// arguments.outputs is indexed by the file's position, so there must be one output per input.
// Every file the check returns for input i gets outputs[i]. A dropped input takes its answer with
// it, so the answers stay in step with the files.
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
  return files.empty() ? noUsableFile(host) : 0;
}

// Merge reads no list. A failed merge gives status 1 with an error line; unreadable inputs give
// status 1 without one.
int runMerge(const Arguments& arguments, TerminalHost& host) {
  const Session session = startSession(arguments, host, false);
  const mgf::MergeOutcome outcome = mgf::Button8Click(session.files, host);
  if (session.files.empty()) return noUsableFile(host);
  if (!outcome.failure.empty()) {
    host.say("Error: merge failed");
    return 1;
  }
  // A file that could not be read fails the command, even when the others were merged.
  return outcome.unreadable == 0 ? 0 : 1;
}

// Splits at the first '=': "A=B=C" gives the name "A" and the value "B=C". A missing '=' or a
// refused value becomes a UsageError, which gives status 2.
void setConverterOption(convert::ConverterSettings& settings, const std::string& pair) {
  const size_t equals = pair.find('=');
  if (equals == std::string::npos) throw UsageError("--set takes NAME=VALUE, not '" + pair + "'");
  if (auto refused =
          convert::setConverterOption(settings, pair.substr(0, equals), pair.substr(equals + 1))) {
    throw UsageError(*refused);
  }
}

// Actions are applied in the order given. Any action other than --set is read as a settings file.
// An error in a file line is prefixed with the file and line number, as "conv.txt:3: ...". Inputs
// are only made absolute; they do not pass through selectFiles.
int runConvert(const Arguments& arguments, TerminalHost& host) {
  convert::ConverterSettings settings;
  for (const SettingAction& action : arguments.settingActions) {
    if (action.kind == SettingAction::Kind::Set) {
      setConverterOption(settings, action.value);
      continue;
    }
    for (const SettingsLine& line : readSettingsFile(action.value)) {
      try {
        setConverterOption(settings, line.text);
      } catch (const UsageError& e) {
        throw UsageError(action.value + ":" + std::to_string(line.number) + ": " + e.what());
      }
    }
  }
  std::vector<std::string> files;
  for (const std::string& name : arguments.files) {
    files.push_back(std::filesystem::absolute(name).lexically_normal().string());
  }
  convert::ConverterState state;
  const BatchOptions batch = batchOptions(arguments);
  convert::Button2Click(state, settings, files, host, arguments.jobs, batch);
  return batchStatus(host);
}

// Any command not matched here runs filter. "gui" has already been handled by runCommand.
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
  // On error the path is empty, so the window name has no folder and execv resolves it against the
  // current folder.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string window = (self.parent_path() / "orbenal-gui").string();
  std::vector<char*> argv{const_cast<char*>(window.c_str())};
  // words[0] is "gui" and is left out; argv[0] is the window's own path.
  for (size_t i = 1; i < words.size(); ++i) argv.push_back(const_cast<char*>(words[i].c_str()));
  argv.push_back(nullptr);
  ::execv(window.c_str(), argv.data());
  // execv returns only when it fails, so reaching this line means the window did not start.
  std::fprintf(stderr, "Error: %s: Cannot start the window: %s\n", window.c_str(),
               std::strerror(errno));
  return 1;
}

// With a command the hint reads "Try 'orbenal filter --help'."; without one, "Try 'orbenal
// --help'.".
int usageError(const std::string& message, const std::string& command) {
  std::fprintf(stderr, "orbenal: %s\nTry 'orbenal %s--help'.\n", message.c_str(),
               command.empty() ? "" : (command + " ").c_str());
  return 2;
}

}  // namespace

int runCommand(const std::vector<std::string>& words) {
  Arguments arguments;
  try {
    arguments = parseArguments(words);
  } catch (const UsageError& e) {
    std::string command;
    // Parsing failed, so the hint names a command only when the first word is exactly one of the
    // table's names.
    for (const CommandInfo& info : kCommandInfos) {
      if (!words.empty() && words[0] == info.name) command = info.name;
    }
    return usageError(e.what(), command);
  }
  if (arguments.help || arguments.version) {
    const std::string text = arguments.version           ? versionText()
                             : arguments.command.empty() ? programHelp()
                                                         : commandHelp(arguments.command);
    std::fputs(text.c_str(), stdout);
    // Status 1 when standard output cannot be flushed, for example a closed pipe.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (arguments.command == "gui") return startWindow(words);
  try {
    // Whether standard error is a terminal is passed to the host, which takes it along with the
    // verbosity and log file.
    TerminalHost host(arguments.verbosity, ::isatty(STDERR_FILENO), arguments.logFile);
    int status;
    try {
      status = runJob(arguments, host);
    } catch (const UsageError&) {
      // The host is finished before the usage message is printed below.
      host.finish();
      throw;
    } catch (const std::exception& e) {  // the engine's errors, or out of memory or threads
      // Such errors go through the host, so they reach both the log and standard error as the host
      // decides.
      host.log(std::string("Error: ") + e.what());
      status = 1;
    }
    host.finish();
    return status;
  } catch (const UsageError& e) {
    return usageError(e.what(), arguments.command);
  } catch (const Error& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
    return 1;
  }
}

}  // namespace orbenal::cli
