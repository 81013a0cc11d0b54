#include "filter/file_selection.h"

#include <cctype>
#include <filesystem>

#include "core/input_stream.h"

namespace orbenal::filter {

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::vector<std::string> selectFiles(const std::vector<std::string>& chosen,
                                     FilterSettings& settings, Host& host) {
  std::vector<std::string> files;
  for (const std::string& name : chosen) {
    const std::string path = std::filesystem::absolute(name).lexically_normal().string();
    const std::string extension = lowerExtension(core::withoutGzipSuffix(path));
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
