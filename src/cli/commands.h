#pragma once

#include <string>
#include <vector>

namespace orbenal::cli {

// Runs one command line (the words after the program's name) and returns its exit
// status: 0 done, 1 a job error, 2 a usage error, 130 or 143 stopped by SIGINT or
// SIGTERM (after the line "Interrupted").
int runCommand(const std::vector<std::string>& words);

}  // namespace orbenal::cli
