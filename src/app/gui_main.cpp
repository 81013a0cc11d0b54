/*
 * Answers --help, -h and --version before any window is made, so they work without a display; the
 * first such flag found exits with status 0, and any other arguments go unchanged to runWindow.
 */
#include <cstdio>
#include <string_view>

#include "app/application.h"
#include "build_info.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(
          "usage: orbenal-gui\n"
          "Starts the window of Orbenal MGF Filter; it reads InExclusionList.txt from the\n"
          "current folder. It needs a display; 'orbenal --help' shows the command line.\n",
          stdout);
      return 0;
    }
    if (word == "--version") {
      std::printf("orbenal-gui %s\n", orbenal::kBuildVersion);
      return 0;
    }
  }
  return orbenal::app::runWindow(argc, argv);
}
