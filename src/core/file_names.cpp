/*
 * Answers questions about a path from its text alone, without touching the file, and folds letter
 * case for each comparison.
 */
#include "core/file_names.h"

#include <cctype>

namespace orbenal::core {

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder, so "a.b/c" has no extension; the result keeps
  // its dot, and "X.MGF" gives ".mgf".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

bool isGzipName(const std::string& path) {
  if (path.size() < 3) return false;
  const std::string_view tail = std::string_view(path).substr(path.size() - 3);
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'g' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'z';
}

std::string withoutGzipSuffix(const std::string& path) {
  return isGzipName(path) ? path.substr(0, path.size() - 3) : path;
}

}  // namespace orbenal::core
