#include "cli/manual.h"

#include <gtest/gtest.h>

#include "cli/command_table.h"
#include "core/settings.h"

namespace orbenal::cli {
namespace {

// roff writes a hyphen in an option as "\-".
std::string inRoff(std::string text) {
  for (size_t at = 0; (at = text.find('-', at)) != std::string::npos; at += 2)
    text.insert(at, "\\");
  return text;
}

TEST(Manual, ThePageAndTheCompletionListEveryCommandOptionAndName) {
  const std::string page = manualPage();
  const std::string completion = bashCompletion();
  for (const CommandInfo& command : kCommandInfos) {
    EXPECT_NE(page.find(".B orbenal " + std::string(command.name)), std::string::npos);
    EXPECT_NE(completion.find(std::string(command.name) + ") options=\""), std::string::npos);
  }
  for (const SwitchInfo& option : kSwitches) {
    EXPECT_NE(page.find("\\fB" + inRoff(option.name) + "\\fR"), std::string::npos) << option.name;
  }
  for (size_t i = 0; i < kOptionCount; ++i) {
    EXPECT_NE(page.find(".B " + std::string(kOptions[i].name) + "\n"), std::string::npos);
    EXPECT_NE(completion.find(std::string(kOptions[i].name) + " "), std::string::npos);
  }
  // No line of the page starts with a character roff would take as a request.
  for (size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1)) {
    if (at + 1 < page.size() && page[at + 1] == '\'') ADD_FAILURE() << page.substr(at, 40);
  }
}

}  // namespace
}  // namespace orbenal::cli
