/*
 * Decides which scans get exported and tallies why MS/MS scans were refused. FilterExportScans
 * reads the numeric limits once from the settings' text fields, then walks the table: an MS1 scan
 * passes only when CbExportMS is set, and unless CbNoScanFiltering is set each MS/MS scan goes
 * through acceptMsms, then the peak list's ScanRejected verdict and the base-peak minimum. Each
 * failed test increments its own counter, so one scan can be counted several times.
 * rejectionReason turns a Rejection into the words the run reports.
 */
#include "filter/scan_acceptance.h"

#include <cmath>
#include <string>

#include "core/numbers.h"

namespace orbenal::filter {
namespace {

// Parsed once per call; minBasePeak is 0 when CbMinPBInt is off, so the base-peak test refuses
// only negative intensities.
struct Limits {
  int32_t maxCharge;
  int32_t minCharge;
  int32_t minPrecursorMass;
  int32_t fixedMinPeaks;
  int32_t minIntensity;
  float minPrecursorIntensity;
  int32_t minBasePeak;
};

Limits readLimits(const FilterSettings& settings) {
  using core::lenientInt;
  return {lenientInt(settings.EMaxCharge),
          lenientInt(settings.EminCharge),
          lenientInt(settings.EminPrecursorMAss),
          lenientInt(settings.EminPeaks),
          lenientInt(settings.EminIntensity),
          core::toSingle(core::lenientFloat(settings.EminPintensity)),
          settings.CbMinPBInt ? lenientInt(settings.EMinBPint) : 0};
}

// The peak minimum: a hundredth of the precursor mass (nearest integer, remainder
// dropped) or the fixed number, at least 10.
double minimumPeaks(const GTScan& scan, const FilterSettings& settings, const Limits& limits) {
  // Example: precursor 1234.6 rounds to 1235, divided by 100 gives 12.35, truncated to 12; a
  // precursor of 800 gives 8 and is raised to 10, as is any fixed minimum below 10.
  const double minimum = settings.RbDynamicMin
                             ? std::trunc(core::nearestInt(scan.precursormass) / 100.0)
                             : static_cast<double>(limits.fixedMinPeaks);
  return minimum < 10 ? 10 : minimum;
}

// The tests of an MS/MS scan; every test runs and logs, only the low-charge test looks
// at the decision so far.
bool acceptMsms(const GTScan& scan, const std::string& n, const FilterSettings& settings,
                const Limits& limits, RejectionTally& tally, Host& host) {
  bool accepted = true;
  // An empty line counts the rejection without logging it, as the peak-count test does.
  const auto reject = [&](Rejection test, const std::string& line) {
    accepted = false;
    ++tally.refused[static_cast<size_t>(test)];
    if (!line.empty()) host.log(line);
  };
  if (scan.title.empty()) reject(Rejection::Title, "scan " + n + " rejected on account of title");
  if (scan.numcharge == 0) {
    reject(Rejection::NoCharge, "Note: scan " + n + " carries no charge information");
  }
  const bool allowed[] = {settings.CbZ1, settings.CbZ2, settings.CbZ3, settings.CbZ4};
  // Charges 1 to 4 index their own flag; charges above 4 all use CbZ5, and zero or negative
  // charges pass both checks.
  if (scan.numcharge >= 1 && scan.numcharge <= 4 && !allowed[scan.numcharge - 1]) {
    reject(Rejection::ChargeState,
           "scan " + n + " rejected on account of Z" + std::to_string(scan.numcharge));
  }
  if (scan.numcharge > 4 && !settings.CbZ5) {
    reject(Rejection::ChargeState, "scan " + n + " rejected on account of Z5");
  }
  const std::string charge = std::to_string(scan.numcharge);
  if (settings.CbMaxCharge && scan.numcharge > limits.maxCharge) {
    reject(Rejection::HighCharge,
           "Note: scan " + n + " is rejected on account of high charge : +" + charge);
  }
  // Because this test reads accepted, a scan already refused elsewhere, including any without a
  // charge, is never counted as low charge.
  if (accepted && scan.numcharge < limits.minCharge) {
    reject(Rejection::LowCharge,
           "Note: scan " + n + " is rejected on account of LOW charge : +" + charge);
  }
  if (scan.ExportPeakCounter < minimumPeaks(scan, settings, limits)) {
    reject(Rejection::FewPeaks, "");
  }
  // Both sides are compared as double so the integer limit is not narrowed to float.
  if (limits.minIntensity > static_cast<double>(scan.ScanAverageIntensity)) {
    reject(Rejection::LowIntensity, "scan " + n + " rejected on account of low intensity");
  }
  if (limits.minPrecursorMass > static_cast<double>(scan.precursormass)) {
    reject(Rejection::LowPrecursorMass, "scan " + n + " rejected on account of low precursor");
  }
  if (settings.CbPIntensity && limits.minPrecursorIntensity > scan.FPrecursorIntensity) {
    reject(Rejection::LowPrecursorIntensity,
           "scan " + n + " rejected on account of low P intensity");
  }
  return accepted;
}

}  // namespace

const char* rejectionReason(Rejection test) {
  // Indexed by the enum's value, so the order must match Rejection and the size kRejectionKinds.
  static const char* const kReasons[kRejectionKinds] = {
      "no TITLE line",
      "no charge (CHARGE line)",
      "charge state not allowed (CbZ1 to CbZ5)",
      "charge above EMaxCharge",
      "charge below EminCharge",
      "fewer peaks than the minimum (EminPeaks, RbDynamicMin)",
      "average intensity below EminIntensity",
      "precursor mass below EminPrecursorMAss",
      "precursor intensity below EminPintensity",
      "the peak list's scan-level rule",
      "base peak intensity below EMinBPint",
  };
  return kReasons[static_cast<size_t>(test)];
}

RejectionTally FilterExportScans(FilterState& state, const FilterSettings& settings, Host& host) {
  const Limits limits = readLimits(settings);
  RejectionTally tally;
  if (settings.CbNoScanFiltering) {
    host.log("Status: All scans will be included for export");
  } else {
    host.log("Status: Each scan must have a base peak of minimum: " +
             std::to_string(limits.minBasePeak));
  }
  for (size_t i = 0; i < state.ScanTable.size(); ++i) {
    GTScan& scan = state.ScanTable[i];
    // Decided before the tests, so under CbNoScanFiltering only this MS1 rule applies.
    bool accepted = !(scan.MSlevel == 1 && !settings.CbExportMS);
    if (!settings.CbNoScanFiltering) {
      // The log names the table index, not the scan number.
      const std::string n = std::to_string(i);
      // Only MS/MS scans count as tested, although ScanRejected below can refuse an MS1 scan too.
      tally.tested += scan.MSlevel > 1;
      if (scan.MSlevel > 1 && !acceptMsms(scan, n, settings, limits, tally, host)) {
        accepted = false;
      }
      if (scan.ScanRejected) {
        accepted = false;
        ++tally.refused[static_cast<size_t>(Rejection::PeakList)];
      }
      // The base-peak minimum applies to MS/MS scans only and always logs.
      if (scan.MSlevel > 1 && scan.MSMSBasePeakIntensity < limits.minBasePeak) {
        accepted = false;
        ++tally.refused[static_cast<size_t>(Rejection::LowBasePeak)];
        host.log("scan " + n + " rejected on account of low base peak intensity of: " +
                 std::to_string(scan.MSMSBasePeakIntensity));
      }
    }
    scan.ExportScan = accepted;
  }
  return tally;
}

}  // namespace orbenal::filter
