#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbenal {

// The options of a filter run, one field per control of the main window, named after
// the control, holding its default. Edit boxes keep their text as typed (each step
// converts it); check boxes and radio buttons are flags.
struct FilterSettings {
  // MS/MS Level limiter
  bool RbAllPeaks = false;
  bool RbCropPeaks = false;
  std::string EMaxPeaks = "125";
  bool RbDynamic = true;
  bool RbIntensePeaks = false;
  std::string EIntensityCutoff = "100";
  std::string EminPeakMZ = "100";
  bool CbPeakSeparation = true;
  std::string EpeakSeparation = "0.05";
  bool CBLowPass = false;
  std::string ELowPass = "400";
  // Scan level limiter
  bool CbZ1 = true;
  bool CbZ2 = true;
  bool CbZ3 = true;
  bool CbZ4 = true;
  bool CbZ5 = true;
  bool CbMaxCharge = true;
  std::string EMaxCharge = "9";
  std::string EminCharge = "0";
  std::string EminPrecursorMAss = "100";
  std::string EminPeaks = "10";
  bool RbFixedMin = false;
  bool RbDynamicMin = true;
  std::string EminIntensity = "1000";
  bool CbPIntensity = false;
  std::string EminPintensity = "10000";
  bool CbMinPBInt = true;
  std::string EMinBPint = "10000";
  bool CbNoScanFiltering = false;
  // Tolerance
  std::string EMZtolerance = "0.05";
  // MS Level limiter (MGX only)
  bool CbExportMS = true;
  bool RbMsAll = false;
  bool RbMSMax = true;
  std::string EMaxMSPEaks = "500";
  bool RbMSIntensity = false;
  std::string EMsCutoffInt = "10000";
  bool CbParentScanOnly = false;
  // Force Charge
  bool CbForceCharge = false;
  std::string EForceCharge = "2";
  // Rejected peaks
  bool RbRemoveRejected = true;
  bool RbGhostRejected = false;
  // Scan level REJECTION
  bool RbSExclusionAny = false;
  bool RbSExclusionAll = false;
  bool RbSExclusionNone = false;
  std::string EScanExclusionCutoff = "1";
  bool RbNoScanLevelExclusion = true;
  // Scan level INCLUSION
  bool RbSinclusionAny = false;
  bool RbSinclusionAll = false;
  bool RbSinclusionNone = false;
  std::string EScanInclusionCutoff = "1";
  bool RbNoScanLevelInclusion = true;
  // Noise filter
  std::string EPersistentCutoff = "100";
  std::string EPersistentPercentage = "50";
  // Output format
  bool RbMGF = true;
  bool RbMGX = false;
};

enum class OptionKind { Edit, Check, Radio };

// What the run reads from an edit box: a whole number or a decimal number.
enum class EditNumber { Whole, Decimal };

// One control of the main window: the window binds widgets through this table, the
// command line's --set finds options in it, its help, manual and completion list it.
struct Option {
  const char* name;
  OptionKind kind;
  std::string FilterSettings::*text = nullptr;  // edit boxes
  bool FilterSettings::*flag = nullptr;         // check boxes and radio buttons
  const char* group = nullptr;                  // radio buttons: the group box
  EditNumber number = EditNumber::Whole;        // edit boxes
  const char* meaning = "";                     // one line for the help
};

extern const Option kOptions[];
extern const size_t kOptionCount;

const Option* findOption(std::string_view name);

// Sets one option as the command line's --set does: an edit box takes a number the run
// reads exactly as written (for a whole number box digits with an optional sign, for a
// decimal box also a point and an exponent; no blanks, nothing else), a check box
// 0/1/true/false, a radio button set to 1 selects it and clears the others of its
// group (0 is allowed only when it is not selected). Returns the reason, naming the
// option and what it takes, when the name or value is refused.
std::optional<std::string> setOption(FilterSettings& settings, std::string_view name,
                                     std::string_view value);

// What an option takes, in words: "a whole number", "a decimal number", "0 or 1".
std::string optionTakes(const Option& option);

// The option's default, as the command line would set it ("125", "1", "0").
std::string optionDefault(const Option& option);

// Selects one radio button of a group, clearing the others.
void selectRadio(FilterSettings& settings, const Option& option);

// The m/z tolerance in EMZtolerance: its leading number (0 when there is none) as a single.
float mzTolerance(const FilterSettings& settings);

}  // namespace orbenal
