/*
 * Turns the chosen names into absolute, normalized paths and keeps those whose extension, looked
 * at after any gzip suffix, is .mgf or .mgx.
 */
#include "filter/file_selection.h"

#include <filesystem>

#include "core/file_names.h"

namespace orbenal::filter {

std::vector<std::string> selectFiles(const std::vector<std::string>& chosen,
                                     FilterSettings& settings, Host& host) {
  std::vector<std::string> files;
  for (const std::string& name : chosen) {
    const std::string path = std::filesystem::absolute(name).lexically_normal().string();
    const std::string extension = core::lowerExtension(core::withoutGzipSuffix(path));
    // An .mgx file switches output to MGX even when the other files are .mgf, and no file switches
    // it back.
    if (extension == ".mgx") selectRadio(settings, *findOption("RbMGX"));
    if (extension != ".mgf" && extension != ".mgx") {
      host.log("Error: file: " + path + " is of filetype: " + extension +
               "; which is not supported");
      continue;
    }
    files.push_back(path);
  }
  return files;
}

}  // namespace orbenal::filter
