/*
 * Generates the roff manual page and the bash completion script from the same tables that parsing
 * and --help read, so the documents list the same commands, switches and option names. roff
 * escapes table text before it goes into the page. manualPage joins a fixed header, per-table
 * sections and fixed closing sections. bashCompletion splices space-separated word lists into
 * raw-string pieces of a shell function.
 */
#include "cli/manual.h"

#include "build_info.h"
#include "cli/command_table.h"
#include "core/settings.h"

namespace orbenal::cli {
namespace {

// Text for roff: a leading '.' or '\'' would start a request, '\' an escape, '-' is
// a hyphen unless escaped.
std::string roff(std::string_view text) {
  // '\' becomes \e and '-' becomes \-: "FILE... --output NAME..." becomes "FILE... \-\-output
  // NAME...".
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // Only the first character can start a request, so only a leading '.' or '\'' gets the
  // zero-width \& before it.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string switchSynopsis(const SwitchInfo& option) {
  // The name is bold, any short name goes before it, and the value is italic. This gives
  // "\fB\-v\fR, \fB\-\-verbose\fR".
  std::string text = "\\fB" + roff(option.name) + "\\fR";
  if (option.shortName != nullptr) text = "\\fB" + roff(option.shortName) + "\\fR, " + text;
  if (option.value != nullptr) text += " \\fI" + roff(option.value) + "\\fR";
  return text;
}

// Each blank becomes ", ": "filter profile" becomes "filter, profile".
std::string commandsTaking(const SwitchInfo& option) {
  std::string text;
  for (const char* c = option.commands; *c != '\0'; ++c)
    text += *c == ' ' ? std::string(", ") : std::string(1, *c);
  return text;
}

}  // namespace

std::string manualPage() {
  std::string out = ".TH ORBENAL 1 \"\" \"orbenal " + std::string(kBuildVersion) +
                    "\" \"User Commands\"\n"
                    ".SH NAME\norbenal \\- clean up tandem mass\\-spectrometry peak lists\n"
                    ".SH SYNOPSIS\n";
  for (const CommandInfo& command : kCommandInfos) {
    out += ".B orbenal " + std::string(command.name) + "\n";
    // gui has no operands, so its synopsis line is the bare command; .br puts the next command on
    // its own line.
    if (*command.operands != '\0') {
      out += "[\\fIOPTIONS\\fR] \\fI" + roff(command.operands) + "\\fR\n";
    }
    out += ".br\n";
  }
  out +=
      ".B orbenal\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
      ".SH DESCRIPTION\n"
      "\\fBorbenal\\fR reads MGF files and their MGX extension, accepts or rejects scans "
      "(charge, precursor mass and intensity, base peak, peak count, average intensity), "
      "keeps the most intense peaks of each scan, applies a ticked m/z inclusion/exclusion "
      "list and writes MGF or MGX. It runs the same engine as the window "
      "\\fBorbenal\\-gui\\fR(1) and writes the same files and the same log.\n"
      ".PP\n"
      "Standard error shows a progress bar (on a terminal), errors, warnings, message boxes "
      "as \\fB[message]\\fR lines and one summary line per file:\n"
      ".PP\n.RS\nF13.mgf: 1406 scans read, 614 written \\-> Dynamic_F13.mgf.MGF\n.RE\n"
      ".PP\n"
      "A file that gives no scan gets a warning that says why. The whole log goes to "
      "standard error with \\fB\\-v\\fR and to the file of \\fB\\-\\-log\\fR.\n"
      ".SH COMMANDS\n";
  for (const CommandInfo& command : kCommandInfos) {
    // A period is added, since the table's meanings end without one.
    out += ".TP\n.B " + std::string(command.name) + "\n" + roff(command.meaning) + ".\n";
  }
  out += ".SH OPTIONS\nEvery option also takes the form \\fB\\-\\-name=value\\fR.\n";
  for (const SwitchInfo& option : kSwitches) {
    out += ".TP\n" + switchSynopsis(option) + "\n" + roff(option.meaning) + ". (" +
           commandsTaking(option) + ")\n";
  }
  out +=
      ".SH OPTION NAMES\n"
      "\\fB\\-\\-set\\fR \\fINAME\\fR=\\fIVALUE\\fR and \\fB\\-\\-settings\\fR files name the "
      "window's controls. An edit box takes a number the run reads exactly as written; a "
      "check box 0, 1, true or false; a radio button set to 1 selects it and clears the "
      "others of its group. Defaults in brackets.\n";
  for (size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    // Takes the same optionTakes and optionDefault text that commandHelp shows, escaped for roff.
    out += ".TP\n.B " + std::string(option.name) + "\n" + roff(optionTakes(option)) + " [" +
           roff(optionDefault(option)) + "]: " + roff(option.meaning) + ".\n";
  }
  out += ".PP\n\\fBconvert\\fR takes its own names:\n";
  for (const ConverterOptionInfo& option : kConverterOptions) {
    out += ".TP\n.B " + std::string(option.name) + "\n0 or 1 [" + option.defaultValue +
           "]: " + roff(option.meaning) + ".\n";
  }
  out +=
      ".SH EXIT STATUS\n"
      ".TP\n.B 0\ndone\n"
      ".TP\n.B 1\na job error, a file that failed under \\fB\\-\\-keep\\-going\\fR, or a merge "
      "that could not read or write a file\n"
      ".TP\n.B 2\na usage error, or no usable input file\n"
      ".TP\n.B 130, 143\ninterrupted by SIGINT or SIGTERM\n"
      ".SH FILES\n"
      ".TP\n.I InExclusionList.txt\n"
      "the peak inclusion/exclusion list read from the current folder unless "
      "\\fB\\-\\-list\\fR names another\n"
      ".SH EXAMPLES\n"
      "Filter with the defaults into a folder of its own, going on past broken files:\n"
      ".PP\n.RS\norbenal filter \\-\\-out\\-dir filtered \\-\\-keep\\-going *.mgf\n.RE\n"
      ".PP\nKeep the 50 most intense peaks of each scan and write MGX:\n"
      ".PP\n.RS\norbenal filter \\-\\-set RbCropPeaks=1 \\-\\-set EMaxPeaks=50 \\-\\-format mgx "
      "run.mgf\n.RE\n"
      ".PP\nTurn a noise profile into peak removal that keeps the scans:\n"
      ".PP\n.RS\norbenal profile \\-\\-to\\-list noise.txt *.mgf\n.br\n"
      "orbenal filter \\-\\-list noise.txt \\-\\-tick all \\-\\-set RbSinclusionNone=1 *.mgf\n"
      ".RE\n"
      ".PP\nConvert mzXML and mzML files (also gzip-compressed), two at a time:\n"
      ".PP\n.RS\norbenal convert \\-\\-jobs 2 *.mzXML\n.RE\n"
      ".SH SEE ALSO\n\\fBorbenal\\-gui\\fR(1)\n";
  return out;
}

std::string bashCompletion() {
  std::string commands;
  // Each list ends with a blank so it can be spliced straight into a shell word list.
  for (const CommandInfo& command : kCommandInfos) commands += std::string(command.name) + " ";
  std::string converterNames;
  for (const ConverterOptionInfo& option : kConverterOptions) {
    converterNames += std::string(option.name) + " ";
  }
  std::string filterNames;
  for (size_t i = 0; i < kOptionCount; ++i) filterNames += std::string(kOptions[i].name) + " ";
  std::string optionsByCommand;
  for (const CommandInfo& command : kCommandInfos) {
    // Each command gives one case arm, like "      filter) options=\"--set ... -v \" ;;", short
    // names included.
    optionsByCommand += "      " + std::string(command.name) + ") options=\"";
    for (const SwitchInfo& option : kSwitches) {
      if (!takes(option, command.name)) continue;
      optionsByCommand += std::string(option.name) + " ";
      if (option.shortName != nullptr) optionsByCommand += std::string(option.shortName) + " ";
    }
    optionsByCommand += "\" ;;\n";
  }
  // Each raw piece ends just after an opening shell double quote, and the next piece begins with
  // its closing quote, so every generated list lands inside one quoted word. For --set, -S = adds
  // '=' to a name and nospace keeps the cursor right after it. convert swaps the window's names
  // for its own.
  return R"(# bash completion for orbenal: commands, options, and the names for --set.
_orbenal() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local command=${COMP_WORDS[1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W ")" +
         commands + R"(--help --version" -- "$cur"))
    return
  fi
  case $prev in
    --set)
      local names=")" +
         filterNames + R"("
      [ "$command" = convert ] && names=")" +
         converterNames + R"("
      COMPREPLY=($(compgen -S = -W "$names" -- "$cur"))
      compopt -o nospace
      return ;;
    --format) COMPREPLY=($(compgen -W "mgf mgx" -- "$cur")); return ;;
    --tick) COMPREPLY=($(compgen -W "all none" -- "$cur")); return ;;
    --jobs) return ;;
    --out-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --settings|--list|--log|--to-list|--output)
      COMPREPLY=($(compgen -f -- "$cur")); return ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    case $command in
)" + optionsByCommand +
         R"(    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _orbenal orbenal
)";
}

}  // namespace orbenal::cli
