#include "core/settings.h"

#include <cstring>

#include "core/numbers.h"

namespace orbenal {
namespace {

using S = FilterSettings;

constexpr Option edit(const char* name, std::string S::*text) {
  return {name, OptionKind::Edit, text, nullptr, nullptr};
}
constexpr Option check(const char* name, bool S::*flag) {
  return {name, OptionKind::Check, nullptr, flag, nullptr};
}
constexpr Option radio(const char* name, bool S::*flag, const char* group) {
  return {name, OptionKind::Radio, nullptr, flag, group};
}

constexpr const char* kPeakMode = "MS/MS Level limiter";
constexpr const char* kPeakMinimum = "Min # peaks";
constexpr const char* kMsMode = "MS Level limiter (MGX only)";
constexpr const char* kRejected = "Rejected peaks";
constexpr const char* kRejection = "Scan level REJECTION";
constexpr const char* kInclusion = "Scan level INCLUSION";
constexpr const char* kFormat = "Output format:";

}  // namespace

const Option kOptions[] = {
    radio("RbAllPeaks", &S::RbAllPeaks, kPeakMode),
    radio("RbCropPeaks", &S::RbCropPeaks, kPeakMode),
    edit("EMaxPeaks", &S::EMaxPeaks),
    radio("RbDynamic", &S::RbDynamic, kPeakMode),
    radio("RbIntensePeaks", &S::RbIntensePeaks, kPeakMode),
    edit("EIntensityCutoff", &S::EIntensityCutoff),
    edit("EminPeakMZ", &S::EminPeakMZ),
    check("CbPeakSeparation", &S::CbPeakSeparation),
    edit("EpeakSeparation", &S::EpeakSeparation),
    check("CBLowPass", &S::CBLowPass),
    edit("ELowPass", &S::ELowPass),
    check("CbZ1", &S::CbZ1),
    check("CbZ2", &S::CbZ2),
    check("CbZ3", &S::CbZ3),
    check("CbZ4", &S::CbZ4),
    check("CbZ5", &S::CbZ5),
    check("CbMaxCharge", &S::CbMaxCharge),
    edit("EMaxCharge", &S::EMaxCharge),
    edit("EminCharge", &S::EminCharge),
    edit("EminPrecursorMAss", &S::EminPrecursorMAss),
    edit("EminPeaks", &S::EminPeaks),
    radio("RbFixedMin", &S::RbFixedMin, kPeakMinimum),
    radio("RbDynamicMin", &S::RbDynamicMin, kPeakMinimum),
    edit("EminIntensity", &S::EminIntensity),
    check("CbPIntensity", &S::CbPIntensity),
    edit("EminPintensity", &S::EminPintensity),
    check("CbMinPBInt", &S::CbMinPBInt),
    edit("EMinBPint", &S::EMinBPint),
    check("CbNoScanFiltering", &S::CbNoScanFiltering),
    edit("EMZtolerance", &S::EMZtolerance),
    check("CbExportMS", &S::CbExportMS),
    radio("RbMsAll", &S::RbMsAll, kMsMode),
    radio("RbMSMax", &S::RbMSMax, kMsMode),
    edit("EMaxMSPEaks", &S::EMaxMSPEaks),
    radio("RbMSIntensity", &S::RbMSIntensity, kMsMode),
    edit("EMsCutoffInt", &S::EMsCutoffInt),
    check("CbParentScanOnly", &S::CbParentScanOnly),
    check("CbForceCharge", &S::CbForceCharge),
    edit("EForceCharge", &S::EForceCharge),
    radio("RbRemoveRejected", &S::RbRemoveRejected, kRejected),
    radio("RbGhostRejected", &S::RbGhostRejected, kRejected),
    radio("RbSExclusionAny", &S::RbSExclusionAny, kRejection),
    radio("RbSExclusionAll", &S::RbSExclusionAll, kRejection),
    radio("RbSExclusionNone", &S::RbSExclusionNone, kRejection),
    edit("EScanExclusionCutoff", &S::EScanExclusionCutoff),
    radio("RbNoScanLevelExclusion", &S::RbNoScanLevelExclusion, kRejection),
    radio("RbSinclusionAny", &S::RbSinclusionAny, kInclusion),
    radio("RbSinclusionAll", &S::RbSinclusionAll, kInclusion),
    radio("RbSinclusionNone", &S::RbSinclusionNone, kInclusion),
    edit("EScanInclusionCutoff", &S::EScanInclusionCutoff),
    radio("RbNoScanLevelInclusion", &S::RbNoScanLevelInclusion, kInclusion),
    edit("EPersistentCutoff", &S::EPersistentCutoff),
    edit("EPersistentPercentage", &S::EPersistentPercentage),
    radio("RbMGF", &S::RbMGF, kFormat),
    radio("RbMGX", &S::RbMGX, kFormat),
};
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

const Option* findOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

void selectRadio(FilterSettings& settings, const Option& option) {
  for (const Option& other : kOptions) {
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
  if (option->kind == OptionKind::Edit) {
    settings.*option->text = std::string(value);
    return std::nullopt;
  }
  bool on;
  if (value == "1" || value == "true") {
    on = true;
  } else if (value == "0" || value == "false") {
    on = false;
  } else {
    return "option " + std::string(name) + " takes 0, 1, true or false, not '" +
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

float mzTolerance(const FilterSettings& settings) {
  return core::toSingle(core::lenientFloat(settings.EMZtolerance));
}

}  // namespace orbenal
