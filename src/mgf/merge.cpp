#include "mgf/merge.h"

#include "core/error.h"
#include "core/output_file.h"
#include "core/text.h"

namespace orbenal::mgf {
namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::string MergeFiles(const std::vector<std::string>& files, Host& host) {
  std::string output = "Merged.TXT";
  std::vector<std::string> texts;
  for (const std::string& path : files) {
    output = folderOf(path) + "Merged.txt";
    host.log("Loading file : " + path);
    host.stopIfRequested();
    try {
      texts.push_back(core::readTextFile(path));
    } catch (const Error&) {
      host.log("Error: could not read " + path);
    }
  }
  try {
    core::OutputFile file(output);
    for (const std::string& text : texts) {
      for (const auto& [number, line] : core::Lines(text)) file.writeLine(line);
    }
    file.commit();
  } catch (const Error& e) {
    host.log("something wrong: " + e.message());
    return e.message();
  }
  host.log("Saved merged file to: " + output);
  return "";
}

bool Button8Click(const std::vector<std::string>& files, Host& host) {
  const std::string failure = MergeFiles(files, host);
  host.messageBox(failure.empty() ? "Done!" : "Merge failed: " + failure);
  return failure.empty();
}

}  // namespace orbenal::mgf
