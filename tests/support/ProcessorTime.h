#pragma once
// Processor time this process has used so far, in milliseconds: for tests that bound how long
// an operation computes. Unlike the wall time, other programs on a busy machine do not stretch it.
#include <cstdint>
#include <ctime>

inline std::int64_t ProcessorMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
