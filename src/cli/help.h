#pragma once

// The texts of --help and --version.

#include <string>

namespace orbenal::cli {

// `orbenal --help`: the commands and where to read more.
std::string programHelp();

// `orbenal COMMAND --help`: usage, every option with its meaning and default, and for
// the commands that take --set the option names, what each takes and its default.
std::string commandHelp(const std::string& command);

// `orbenal --version`: "orbenal 0.1" and the build (compiler, commit when known).
std::string versionText();

}  // namespace orbenal::cli
