// The peak list file reader, then the list applied to a small scan.
#include "core/error.h"
#include "fuzz_support.h"
#include "lists/apply.h"
#include "lists/peak_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orbenal;
  fuzz::QuietHost host;
  lists::PeakListState list;
  try {
    // A parse error is caught, and the steps below still run on whatever the list holds.
    lists::parsePeakList(list.PeakList, std::string_view(reinterpret_cast<const char*>(data), size),
                         "list");
  } catch (const Error&) {
  }
  lists::fillGrid(list, false, 2);
  lists::Button4Click(list);
  FilterState state;
  GTScan& scan = state.ScanTable.emplace_back();
  // Four peaks: k from 2 to 5, with 100·k (200 to 500) and 1000 passed.
  for (uint32_t k = 2; k < 6; ++k) AddPeakSlot(state, scan, k, 100.0f * k, 1000);
  FilterSettings settings;
  // Both options are set explicitly, so the list is applied to this one scan under fixed settings.
  settings.RbNoScanLevelExclusion = false;
  settings.RbSExclusionAll = true;
  lists::InExcludePeaks(state, settings, list, host);
  return 0;
}
