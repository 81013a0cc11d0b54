/*
 * Turns the process's resident memory from /proc and the machine's RAM from sysinfo into a 0 to
 * 100 gauge value.
 */
#include "app/memory_gauge.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/numbers.h"

namespace orbenal::app {

int memoryGaugePosition(uint64_t workingSetMiB, uint64_t totalMiB) {
  // A zero total, or a working set at or above it, reads full; 512 of 2048 MiB gives 25.
  if (totalMiB == 0 || workingSetMiB >= totalMiB) return 100;
  return static_cast<int>(
      core::nearestInt(100.0 * static_cast<double>(workingSetMiB) / static_cast<double>(totalMiB)));
}

MemoryUse readMemoryUse() {
  MemoryUse use;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long long pages = 0;
  unsigned long long resident = 0;
  const bool read = statm && std::fscanf(statm, "%llu %llu", &pages, &resident) == 2;
  // errno is saved here because fclose may change it.
  const int readError = errno;
  if (statm) std::fclose(statm);
  if (!read) throw Error(std::string("Cannot read the working set: ") + std::strerror(readError));
  use.workingSetMiB = (resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE))) >> 20;
  struct sysinfo info {};
  // If sysinfo fails, totalMiB stays 0 and the gauge reads full.
  if (::sysinfo(&info) == 0) use.totalMiB = (uint64_t{info.totalram} * info.mem_unit) >> 20;
  return use;
}

}  // namespace orbenal::app
