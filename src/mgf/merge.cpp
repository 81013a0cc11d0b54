/*
 * Concatenates data files into one "Merged.txt". Every text is read into memory first, so the
 * output is opened only when at least one read succeeded. Button8Click shows the outcome in a
 * message box.
 */
#include "mgf/merge.h"

#include "core/error.h"
#include "core/output_file.h"
#include "core/text.h"

namespace orbenal::mgf {
namespace {

// Keeps the trailing slash, so "data/a.mgf" gives "data/", and a bare name gives "", which is the
// current folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

MergeOutcome MergeFiles(const std::vector<std::string>& files, Host& host) {
  std::string output = "Merged.TXT";
  std::vector<std::string> texts;
  MergeOutcome outcome;
  for (const std::string& path : files) {
    // Reassigned on every pass, so the last listed file decides the folder, even when that file
    // cannot be read.
    output = folderOf(path) + "Merged.txt";
    host.log("Loading file : " + path);
    try {
      texts.push_back(core::readDataText(path));
    } catch (const Error&) {
      host.log("Error: could not read " + path);
      ++outcome.unreadable;
    }
  }
  if (texts.empty()) {  // a merged file already there stays as it was
    host.log("Error: nothing to merge");
    outcome.failure = "nothing to merge";
    return outcome;
  }
  try {
    core::OutputFile file(output);
    for (const std::string& text : texts) {
      for (const auto& [number, line] : core::Lines(text)) file.writeLine(line);
    }
    file.commit();
  } catch (const Error& e) {
    host.log("something wrong: " + e.message());
    outcome.failure = e.message();
    return outcome;
  }
  host.log("Saved merged file to: " + output);
  return outcome;
}

MergeOutcome Button8Click(const std::vector<std::string>& files, Host& host) {
  MergeOutcome outcome = MergeFiles(files, host);
  host.messageBox(outcome.failure.empty() ? "Done!" : "Merge failed: " + outcome.failure);
  return outcome;
}

}  // namespace orbenal::mgf
