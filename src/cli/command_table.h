#pragma once

// The commands and options of the command line, in one table that parsing, --help,
// the manual page and the shell completion all read.

#include <cstddef>
#include <string_view>

namespace orbenal::cli {

struct CommandInfo {
  const char* name;
  const char* operands;  // after [OPTIONS]
  const char* meaning;   // one line
};

inline constexpr CommandInfo kCommandInfos[] = {
    {"filter", "FILE...", "filter MGF/MGX files; each output beside its input or in --out-dir"},
    {"profile", "FILE...", "noise profile: the m/z values that stand in most MS/MS scans"},
    {"convert", "FILE...", "convert mzXML and mzML (or .gz) into MGX beside them or in --out-dir"},
    {"repair", "FILE... --output NAME...", "copies without damaged peak lines"},
    {"merge", "FILE...", "all files, in order, into Merged.txt beside the last"},
    {"gui", "", "start the window (also the program orbenal-gui)"},
};

struct SwitchInfo {
  const char* name;       // "--set"
  const char* shortName;  // "-v", or nullptr
  const char* value;      // what it takes ("NAME=VALUE"), nullptr for a switch
  const char* meaning;    // one line, with the default
  const char* commands;   // the commands that take it, blank-separated
};

inline constexpr SwitchInfo kSwitches[] = {
    {"--set", nullptr, "NAME=VALUE", "set one option by its control name (repeatable; names below)",
     "filter profile convert"},
    {"--settings", nullptr, "FILE", "NAME=VALUE lines, # comments, applied in order with --set",
     "filter profile convert"},
    {"--format", nullptr, "mgf|mgx", "output format (default: mgf, mgx for .mgx input)",
     "filter profile"},
    {"--list", nullptr, "FILE", "the peak inclusion/exclusion list (default InExclusionList.txt)",
     "filter profile"},
    {"--tick", nullptr, "all|none|I,J,...",
     "list entries whose \"Selected\" box is ticked (default: as the list file says)",
     "filter profile"},
    {"--to-list", nullptr, "FILE", "also move the noise into the list and write it to FILE",
     "profile"},
    {"--output", nullptr, "NAME", "one per FILE, in order; \"\" skips that file", "repair"},
    {"--out-dir", nullptr, "DIR",
     "write the outputs into DIR, created when missing (default: beside the inputs)",
     "filter convert"},
    {"--keep-going", nullptr, nullptr,
     "a file that fails is reported and the next one runs; exit 1 at the end (default: stop)",
     "filter convert"},
    {"--jobs", nullptr, "N", "files worked on at once, the log in list order (default 1)",
     "filter convert"},
    {"--log", nullptr, "FILE", "write the whole log to FILE (default: none)",
     "filter profile convert repair merge"},
    {"--verbose", "-v", nullptr, "the whole log on standard error (default: summary lines)",
     "filter profile convert repair merge"},
    {"--quiet", nullptr, nullptr, "errors only on standard error: no progress bar, no summary",
     "filter profile convert repair merge"},
    {"--help", "-h", nullptr, "show this help and exit", "filter profile convert repair merge gui"},
};

// Whether a command takes a switch.
bool takes(const SwitchInfo& option, std::string_view command);

// The switch a word names ("--set", "-v"), or nullptr.
const SwitchInfo* findSwitch(std::string_view word);

// The converter's options for --set, with their defaults.
struct ConverterOptionInfo {
  const char* name;
  const char* defaultValue;
  const char* meaning;
};
inline constexpr ConverterOptionInfo kConverterOptions[] = {
    {"CbAutoCorrect", "1",
     "move a precursor one isotope step down when the parent scan shows a strong peak there"},
    {"RemoveSingletons1", "0", "remove singletons (acts on nothing)"},
};

}  // namespace orbenal::cli
