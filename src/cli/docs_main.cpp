// Writes the manual page and the bash completion script at build time:
// orbenal_docs MANUAL COMPLETION.
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/manual.h"

namespace {

bool writeFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: orbenal_docs MANUAL COMPLETION\n", stderr);
    return 2;
  }
  const bool written = writeFile(argv[1], orbenal::cli::manualPage()) &&
                       writeFile(argv[2], orbenal::cli::bashCompletion());
  if (!written) std::fputs("orbenal_docs: cannot write the files\n", stderr);
  return written ? 0 : 1;
}
