#pragma once

#include <cstdint>

namespace orbenal::app {

// The "Memory usage" gauge: the process's working set over the machine's physical
// memory, both in whole MiB, in percent, nearest integer with halves to even; full when the
// total is 0 or smaller than the working set.
int memoryGaugePosition(uint64_t workingSetMiB, uint64_t totalMiB);

struct MemoryUse {
  uint64_t workingSetMiB = 0;
  uint64_t totalMiB = 0;
};
// Reads both from the kernel. Throws an Error when the working set cannot be read.
MemoryUse readMemoryUse();

}  // namespace orbenal::app
