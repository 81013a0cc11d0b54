/*
 * Describes every filter option in one table: a name, a kind (Edit, Check or Radio), a pointer to
 * the FilterSettings member it sets, a radio group and a meaning. setOption finds an option by
 * name, checks the value text and writes through the member pointer. Radio options are kept
 * exclusive within their group by clearing the group before setting one. optionTakes and
 * optionDefault describe an option for help text, and mzTolerance converts the tolerance text into
 * a single-precision number.
 */
#include "core/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/numbers.h"

namespace orbenal {
namespace {

using S = FilterSettings;

constexpr EditNumber kWhole = EditNumber::Whole;
constexpr EditNumber kDecimal = EditNumber::Decimal;

// The fields follow Option's order: name, kind, text member, flag member, group, number kind,
// meaning. The pointers an edit does not use are null.
constexpr Option edit(const char* name, std::string S::*text, EditNumber number,
                      const char* meaning) {
  return {name, OptionKind::Edit, text, nullptr, nullptr, number, meaning};
}
// kWhole here fills the number field only; optionTakes and readsAsWritten look at it for edits
// alone.
constexpr Option check(const char* name, bool S::*flag, const char* meaning) {
  return {name, OptionKind::Check, nullptr, flag, nullptr, kWhole, meaning};
}
constexpr Option radio(const char* name, bool S::*flag, const char* group, const char* meaning) {
  return {name, OptionKind::Radio, nullptr, flag, group, kWhole, meaning};
}

// Group names are compared by text in selectRadio, so two groups must not share a string.
constexpr const char* kPeakMode = "MS/MS Level limiter";
constexpr const char* kPeakMinimum = "Min # peaks";
constexpr const char* kMsMode = "MS Level limiter (MGX only)";
constexpr const char* kRejected = "Rejected peaks";
constexpr const char* kRejection = "Scan level REJECTION";
constexpr const char* kInclusion = "Scan level INCLUSION";
constexpr const char* kFormat = "Output format:";

// Digits with an optional sign; for a decimal number also a point and an exponent. The
// run's conversion then reads the whole text, to the value written (within 32 bits for
// a whole number, within single precision for a decimal one).
bool readsAsWritten(std::string_view text, EditNumber number) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && core::isDecimalDigit(text[i])) ++i;
    return i - start;
  };
  // An empty text never reads past its end: count stays 0 and the whole-number case returns false
  // before text[0] is read.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t count = digits();
  // A whole number is an optional sign and at least one digit, with nothing after them.
  if (number == EditNumber::Whole) {
    if (count == 0 || i != text.size()) return false;
    int64_t value = 0;
    for (char c : text) {
      if (core::isDecimalDigit(c))
        value = std::min<int64_t>(value * 10 + (c - '0'), INT64_C(1) << 40);
    }
    // The negative side allows one more. Example: "-2147483648" passes, "2147483648" fails, and
    // "+2147483647" passes under the positive limit.
    return value <= (text[0] == '-' ? INT64_C(2147483648) : INT64_C(2147483647));
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    count += digits();
  }
  // At least one digit is needed before or after the point, so ".5" and "5." pass but "." and "-"
  // fail.
  if (count == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // An exponent marker needs at least one digit after its optional sign; "1e" and "1e+" fail.
    if (digits() == 0) return false;
  }
  // Beyond the form, the value read must also stay below core::kSingleLimit in magnitude, so a
  // well-formed but overly large exponent fails.
  return i == text.size() && std::fabs(core::lenientFloat(text)) < core::kSingleLimit;
}

}  // namespace

// findOption returns the first entry with a given name, so names must be unique. Entries of one
// radio group form that group wherever they sit in the table.
const Option kOptions[] = {
    radio("RbAllPeaks", &S::RbAllPeaks, kPeakMode, "keep all MS/MS peaks (reformat only)"),
    radio("RbCropPeaks", &S::RbCropPeaks, kPeakMode,
          "keep the EMaxPeaks most intense peaks of each MS/MS scan"),
    edit("EMaxPeaks", &S::EMaxPeaks, kWhole, "peaks kept per MS/MS scan with RbCropPeaks"),
    radio("RbDynamic", &S::RbDynamic, kPeakMode,
          "dynamic cutoff: more peaks for heavier precursors"),
    radio("RbIntensePeaks", &S::RbIntensePeaks, kPeakMode,
          "keep peaks of at least EIntensityCutoff % of the scan's average"),
    edit("EIntensityCutoff", &S::EIntensityCutoff, kWhole,
         "percentage of the average intensity for RbIntensePeaks"),
    edit("EminPeakMZ", &S::EminPeakMZ, kDecimal, "smallest peak m/z (acts on nothing)"),
    check("CbPeakSeparation", &S::CbPeakSeparation, "peak separation (acts on nothing)"),
    edit("EpeakSeparation", &S::EpeakSeparation, kDecimal,
         "peak separation in m/z (acts on nothing)"),
    check("CBLowPass", &S::CBLowPass, "also keep every peak up to ELowPass m/z"),
    edit("ELowPass", &S::ELowPass, kDecimal, "m/z up to which CBLowPass keeps peaks"),
    check("CbZ1", &S::CbZ1, "accept MS/MS scans of charge 1"),
    check("CbZ2", &S::CbZ2, "accept MS/MS scans of charge 2"),
    check("CbZ3", &S::CbZ3, "accept MS/MS scans of charge 3"),
    check("CbZ4", &S::CbZ4, "accept MS/MS scans of charge 4"),
    check("CbZ5", &S::CbZ5, "accept MS/MS scans of charge 5 and above"),
    check("CbMaxCharge", &S::CbMaxCharge, "reject MS/MS scans of a charge above EMaxCharge"),
    edit("EMaxCharge", &S::EMaxCharge, kWhole, "highest charge accepted with CbMaxCharge"),
    edit("EminCharge", &S::EminCharge, kWhole, "lowest charge accepted"),
    edit("EminPrecursorMAss", &S::EminPrecursorMAss, kWhole, "lowest precursor mass accepted"),
    edit("EminPeaks", &S::EminPeaks, kWhole,
         "fewest peaks a scan needs with RbFixedMin (at least 10)"),
    radio("RbFixedMin", &S::RbFixedMin, kPeakMinimum, "the peak minimum is EminPeaks"),
    radio("RbDynamicMin", &S::RbDynamicMin, kPeakMinimum,
          "the peak minimum is a hundredth of the precursor mass (at least 10)"),
    edit("EminIntensity", &S::EminIntensity, kWhole,
         "lowest average peak intensity of a scan accepted"),
    check("CbPIntensity", &S::CbPIntensity,
          "reject scans whose precursor intensity is below EminPintensity"),
    edit("EminPintensity", &S::EminPintensity, kDecimal,
         "lowest precursor intensity with CbPIntensity"),
    check("CbMinPBInt", &S::CbMinPBInt, "reject scans whose base peak is below EMinBPint"),
    edit("EMinBPint", &S::EMinBPint, kWhole, "lowest base peak intensity with CbMinPBInt"),
    check("CbNoScanFiltering", &S::CbNoScanFiltering,
          "accept every scan: no scan-level test at all"),
    edit("EMZtolerance", &S::EMZtolerance, kDecimal, "m/z tolerance of the noise profile's bins"),
    check("CbExportMS", &S::CbExportMS, "write MS scans too (MGX only)"),
    radio("RbMsAll", &S::RbMsAll, kMsMode, "keep all peaks of MS scans (MGX only)"),
    radio("RbMSMax", &S::RbMSMax, kMsMode,
          "keep the EMaxMSPEaks most intense peaks of MS scans (MGX only)"),
    edit("EMaxMSPEaks", &S::EMaxMSPEaks, kWhole, "peaks kept per MS scan with RbMSMax"),
    radio("RbMSIntensity", &S::RbMSIntensity, kMsMode,
          "keep MS peaks of at least EMsCutoffInt (MGX only)"),
    edit("EMsCutoffInt", &S::EMsCutoffInt, kWhole, "lowest MS peak intensity with RbMSIntensity"),
    check("CbParentScanOnly", &S::CbParentScanOnly,
          "write only MS scans that are parents of written MS/MS scans"),
    check("CbForceCharge", &S::CbForceCharge, "give every MS/MS scan the charge EForceCharge"),
    edit("EForceCharge", &S::EForceCharge, kWhole, "the charge CbForceCharge gives"),
    radio("RbRemoveRejected", &S::RbRemoveRejected, kRejected, "leave rejected peaks out"),
    radio("RbGhostRejected", &S::RbGhostRejected, kRejected,
          "write rejected peaks as annotated lines (MGX only)"),
    radio("RbSExclusionAny", &S::RbSExclusionAny, kRejection,
          "reject scans with at least EScanExclusionCutoff rejector matches"),
    radio("RbSExclusionAll", &S::RbSExclusionAll, kRejection,
          "reject scans that match as many rejectors as are ticked"),
    radio("RbSExclusionNone", &S::RbSExclusionNone, kRejection, "reject every MS/MS scan"),
    edit("EScanExclusionCutoff", &S::EScanExclusionCutoff, kWhole,
         "rejector matches that reject a scan with RbSExclusionAny"),
    radio("RbNoScanLevelExclusion", &S::RbNoScanLevelExclusion, kRejection,
          "no scan-level rejection by the peak list"),
    radio("RbSinclusionAny", &S::RbSinclusionAny, kInclusion,
          "keep only scans with at least EScanInclusionCutoff includer matches"),
    radio("RbSinclusionAll", &S::RbSinclusionAll, kInclusion,
          "keep only scans that match as many includers as are ticked"),
    radio("RbSinclusionNone", &S::RbSinclusionNone, kInclusion,
          "keep every MS/MS scan, and apply the ticked entries to peaks"),
    edit("EScanInclusionCutoff", &S::EScanInclusionCutoff, kWhole,
         "includer matches a scan needs with RbSinclusionAny"),
    radio("RbNoScanLevelInclusion", &S::RbNoScanLevelInclusion, kInclusion,
          "no scan-level inclusion by the peak list"),
    edit("EPersistentCutoff", &S::EPersistentCutoff, kWhole,
         "bins the noise profile lists, less one"),
    edit("EPersistentPercentage", &S::EPersistentPercentage, kWhole,
         "share of scans (%) a bin needs to become a NOISE rejector"),
    radio("RbMGF", &S::RbMGF, kFormat, "write MGF"),
    radio("RbMGX", &S::RbMGX, kFormat, "write MGX"),
};
// Entries counted from the array itself, so adding an option needs no other change.
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

const Option* findOption(std::string_view name) {
  // A linear, case-sensitive search by exact name; an unknown name gives nullptr.
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

void selectRadio(FilterSettings& settings, const Option& option) {
  for (const Option& other : kOptions) {
    // Every radio of the group is cleared, the chosen one included, before the chosen one is set,
    // so exactly one of the group ends up set.
    if (other.kind == OptionKind::Radio && std::strcmp(other.group, option.group) == 0) {
      settings.*other.flag = false;
    }
  }
  settings.*option.flag = true;
}

std::optional<std::string> setOption(FilterSettings& settings, std::string_view name,
                                     std::string_view value) {
  const Option* option = findOption(name);
  if (option == nullptr) return "unknown option '" + std::string(name) + "'";
  // Returns the message for the user, or nothing on success; nothing is changed when a message is
  // returned.
  if (option->kind == OptionKind::Edit) {
    if (!readsAsWritten(value, option->number)) {
      return "option " + std::string(name) + " takes " + optionTakes(*option) + ", not '" +
             std::string(value) + "'";
    }
    // The text is kept exactly as given. It is checked here to read as a number, and converted to
    // a number only when used.
    settings.*option->text = std::string(value);
    return std::nullopt;
  }
  bool on;
  // Only these four spellings are accepted; "TRUE", "yes" or an empty value are rejected.
  if (value == "1" || value == "true") {
    on = true;
  } else if (value == "0" || value == "false") {
    on = false;
  } else {
    return "option " + std::string(name) + " takes " + optionTakes(*option) + ", not '" +
           std::string(value) + "'";
  }
  if (option->kind == OptionKind::Check) {
    settings.*option->flag = on;
  } else if (on) {
    selectRadio(settings, *option);
  } else if (settings.*option->flag) {
    return "radio button " + std::string(name) +
           " is selected; select another button of its group instead";
  }
  return std::nullopt;
}

std::string optionTakes(const Option& option) {
  // Checks and radios share one answer, since both take the same four spellings.
  if (option.kind != OptionKind::Edit) return "0, 1, true or false";
  return option.number == EditNumber::Whole ? "a whole number" : "a decimal number";
}

std::string optionDefault(const Option& option) {
  // A default-constructed FilterSettings, built once, supplies the defaults. Edits return their
  // text as it stands, and flags return "1" or "0".
  static const FilterSettings kDefaults;
  if (option.kind == OptionKind::Edit) return kDefaults.*option.text;
  return kDefaults.*option.flag ? "1" : "0";
}

float mzTolerance(const FilterSettings& settings) {
  // The text is read leniently and then brought to single precision, matching how setOption checks
  // decimal edits against the single-precision limit.
  return core::toSingle(core::lenientFloat(settings.EMZtolerance));
}

}  // namespace orbenal
