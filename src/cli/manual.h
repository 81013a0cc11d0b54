#pragma once

// The installed documents that come from the command line's own tables: the manual
// page orbenal(1) and the bash completion script, so that they never drift from
// --help.

#include <string>

namespace orbenal::cli {

// orbenal(1) in roff: commands, options, option names, exit status, examples.
std::string manualPage();

// A bash completion script for orbenal: commands, each command's options, and the
// names (NAME=) for --set.
std::string bashCompletion();

}  // namespace orbenal::cli
