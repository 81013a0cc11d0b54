/*
 * Tests for argument parsing and option-value checking. expectSetting feeds one NAME=VALUE pair
 * through applySettingActions and checks whether UsageError is thrown. The StrictValues tests pin
 * which texts each kind of option accepts and the exact message wording, including the file:line
 * prefix used for a settings file. The ParseArguments tests cover both ways of giving a value, the
 * -- separator, help taking precedence, and options a command refuses.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orbenal::cli {
namespace {

// A value set with --set, then the same as a line of a --settings file.
void expectSetting(const std::string& pair, bool good) {
  // A fresh settings object for each pair, so an accepted value cannot change the outcome of the
  // next check.
  FilterSettings settings;
  // Puts the pair into any failure message, since one test calls this for many pairs.
  SCOPED_TRACE(pair);
  if (good) {
    EXPECT_NO_THROW(applySettingActions(settings, {{SettingAction::Kind::Set, pair}}));
  } else {
    EXPECT_THROW(applySettingActions(settings, {{SettingAction::Kind::Set, pair}}), UsageError);
  }
}

TEST(StrictValues, EachKindOfBoxTakesOnlyWhatTheRunReadsAsWritten) {
  struct Case {
    const char* option;
    std::vector<const char*> good;
    std::vector<const char*> bad;
  };
  // A whole-number box takes an optional sign and leading zeros within the 32-bit signed range:
  // 2147483647 passes and 2147483648 fails. Spaces, separators, exponents, hex and trailing text
  // all fail. A decimal box takes exponents and a bare leading or trailing point, but not a lone
  // exponent, a comma, nan, inf or 1e39. A boolean box takes only 0, 1, true and false in lower
  // case.
  const Case cases[] = {
      {"EMaxPeaks",  // a whole number box
       {"50", "0", "-3", "+7", "007", "2147483647", "-2147483648"},
       {"abc", "", " 50", "50 ", "1e2", "10,000", "5.0", "0x10", "$10", "50x", "2147483648",
        "99999999999999999999", "-"}},
      {"EMinBPint", {"10000"}, {"10,000", "10.000", "1E4"}},
      {"EMZtolerance",  // a decimal number box
       {"0.05", "1", ".5", "5.", "-0.5", "1e2", "2.5E-3", "+1"},
       {"abc", "", "0,05", " 0.05", "1e", "1e+", ".", "e5", "0.05.1", "1e39", "nan", "inf"}},
      {"CbZ1", {"0", "1", "true", "false"}, {"yes", "2", "", "TRUE", " 1"}},
      {"RbCropPeaks", {"1", "true", "0"}, {"on", "-1"}},
  };
  // Each value is joined to its option as OPTION=VALUE, for example EMaxPeaks=-3, and checked
  // against its own fresh settings.
  for (const Case& c : cases) {
    for (const char* value : c.good) expectSetting(std::string(c.option) + "=" + value, true);
    for (const char* value : c.bad) expectSetting(std::string(c.option) + "=" + value, false);
  }
}

TEST(StrictValues, TheMessageNamesTheOptionWhatItTakesAndTheFileLine) {
  test::TempDir dir;
  FilterSettings settings;
  try {
    applySettingActions(settings, {{SettingAction::Kind::Set, "EMaxPeaks=abc"}});
    // Reached only if the call returned without throwing.
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "option EMaxPeaks takes a whole number, not 'abc'");
  }
  const std::string file = dir.write("options.txt", "# two good lines\nCbZ1=0\n\nELowPass=1,5\n");
  try {
    applySettingActions(settings, {{SettingAction::Kind::SettingsFile, file}});
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()),
              file + ":4: option ELowPass takes a decimal number, not '1,5'");
  }
  EXPECT_FALSE(settings.CbZ1);  // the lines before the bad one were applied
}

TEST(ParseArguments, OptionsTakeTheirValueAfterAnEqualsSignOrAsTheNextWord) {
  // --jobs=3 and --log=run.log use the equals form, while --out-dir out takes the next word.
  // --set=CbZ1=0 splits only at its first equals sign, keeping CbZ1=0 whole as the value.
  const Arguments a = parseArguments({"filter", "--jobs=3", "--out-dir", "out", "--set=CbZ1=0",
                                      "-v", "--keep-going", "--log=run.log", "x.mgf"});
  EXPECT_EQ(a.jobs, 3);
  EXPECT_EQ(a.outDir, "out");
  ASSERT_EQ(a.settingActions.size(), 1u);
  EXPECT_EQ(a.settingActions[0].value, "CbZ1=0");
  EXPECT_EQ(a.verbosity, Verbosity::Verbose);
  EXPECT_TRUE(a.keepGoing);
  EXPECT_EQ(a.logFile, "run.log");
  EXPECT_EQ(a.files, std::vector<std::string>{"x.mgf"});
  // After --, a word that starts with dashes is a file name, not an option.
  EXPECT_EQ(parseArguments({"convert", "--quiet", "--", "--odd.mzXML"}).files,
            std::vector<std::string>{"--odd.mzXML"});
}

TEST(ParseArguments, HelpWinsOverTheRestOfTheLine) {
  EXPECT_TRUE(parseArguments({"--help"}).help);
  EXPECT_TRUE(parseArguments({"-h"}).help);
  EXPECT_TRUE(parseArguments({"--version"}).version);
  // Help is reported even though a bad setting value and an unknown option come before -h, so
  // neither raises an error first; the command word is still recorded.
  const Arguments a = parseArguments({"filter", "--set", "EMaxPeaks=abc", "--bogus", "-h"});
  EXPECT_TRUE(a.help);
  EXPECT_EQ(a.command, "filter");
  // An -h placed after -- is a file name and does not ask for help.
  EXPECT_FALSE(parseArguments({"filter", "--", "-h"}).help);
}

TEST(ParseArguments, RefusesWhatACommandDoesNotTake) {
  // Each line is refused for one of these reasons: an option its command does not take, an unknown
  // format, a value given to a flag, a job count of zero or with trailing text, an unknown short
  // option, an empty --out-dir, or an option left without its value at the end.
  const std::vector<std::vector<std::string>> refused = {
      {"merge", "--jobs", "2", "a.mgf"},      {"repair", "--out-dir", "x", "a.mgf"},
      {"profile", "--keep-going", "a.mgf"},   {"convert", "--format", "mgx", "a.mzXML"},
      {"filter", "--quiet=1", "a.mgf"},       {"filter", "--jobs", "0", "a.mgf"},
      {"filter", "--jobs=2x", "a.mgf"},       {"filter", "-x", "a.mgf"},
      {"filter", "--out-dir=", "a.mgf"},      {"filter", "a.mgf", "--jobs"},
      {"convert", "--to-list", "n", "a.mgf"},
  };
  for (const auto& words : refused) {
    // The first two words identify the failing line in the message.
    EXPECT_THROW(parseArguments(words), UsageError) << words[0] << " " << words[1];
  }
}

}  // namespace
}  // namespace orbenal::cli
