#pragma once

#include <array>
#include <cstdint>

#include "core/host.h"
#include "core/scan_table.h"
#include "core/settings.h"

namespace orbenal::filter {

// The tests an MS/MS scan can fail, in the order they run.
enum class Rejection {
  Title,
  NoCharge,
  ChargeState,
  HighCharge,
  LowCharge,
  FewPeaks,
  LowIntensity,
  LowPrecursorMass,
  LowPrecursorIntensity,
  PeakList,
  LowBasePeak,
};
inline constexpr size_t kRejectionKinds = 11;

// What a test refuses, in words, with the option that relaxes it.
const char* rejectionReason(Rejection test);

// How many MS/MS scans each test refused (a scan can fail several), and how many
// scans were tested at all.
struct RejectionTally {
  std::array<int64_t, kRejectionKinds> refused{};
  int64_t tested = 0;
};

// Decides ExportScan of every scan: charge, peak count, average, precursor and base-peak
// intensity, precursor mass, title, and the peak list's verdict. Logs a status line and
// a line for most rejections.
RejectionTally FilterExportScans(FilterState& state, const FilterSettings& settings, Host& host);

}  // namespace orbenal::filter
