#pragma once
// The process's resident memory for the benchmarks that show how much memory a piece of work
// takes: the current size and the peak since a fresh start of the count.
#include <malloc.h>

#include <fstream>
#include <string>

namespace benchmemory {

// A line "key: n kB" of /proc/self/status, in bytes; 0 when the line is missing.
inline double StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double kilobytes = 0.0;
  while (status >> name) {
    if (name == key) return status >> kilobytes ? kilobytes * 1024.0 : 0.0;
    status.ignore(1 << 10, '\n');
  }
  return 0.0;
}

inline double ResidentBytes() { return StatusBytes("VmRSS:"); }
inline double PeakResidentBytes() { return StatusBytes("VmHWM:"); }

// Gives the free memory of earlier work back and starts the peak (VmHWM) again from the
// current size. False where the system refuses the reset: the peak then still counts from
// the process's start, and a caller samples the current size instead.
inline bool RestartPeak() {
  malloc_trim(0);
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.flush();
  return clearRefs.good() && PeakResidentBytes() <= ResidentBytes() + 64.0 * 1024.0;
}

}  // namespace benchmemory
