#pragma once
// Bytes this process has taken from files so far (Linux: "rchar" of /proc/self/io), for
// tests and benchmarks that check how much of a file an operation reads.
#include <cstdint>
#include <fstream>
#include <string>

inline std::uint64_t BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}
