#pragma once
// Bytes this process has taken from files so far (Linux: "rchar" of /proc/self/io), for
// tests and benchmarks that check how much of a file an operation reads; and the bytes it has
// handed to the system to write ("wchar").
#include <cstdint>
#include <fstream>
#include <string>

inline std::uint64_t ProcessIoCount(const char* field) {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == field) return value;
  }
  return 0;
}

inline std::uint64_t BytesReadByProcess() { return ProcessIoCount("rchar:"); }
inline std::uint64_t BytesWrittenByProcess() { return ProcessIoCount("wchar:"); }
