/*
 * Passes the words after the program's name to runCommand and exits with its status.
 */
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  return orbenal::cli::runCommand(std::vector<std::string>(argv + 1, argv + argc));
}
