#pragma once
// Bytes this process has taken from files so far (Linux: "rchar" of /proc/self/io), for
// tests and benchmarks that check how much of a file an operation reads; and the bytes it has
// handed to the system to write ("wchar") and the write calls that handed them ("syscw").
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Read with plain system calls: a stream class here would let the undefined-behaviour
// checker's first type check of it write to a pipe of its own inside a counted span.
inline std::uint64_t ProcessIoCount(const char* field) {
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[512] = {};
  const ssize_t got = ::read(fd, text, sizeof(text) - 1);
  ::close(fd);
  if (got <= 0) return 0;
  const std::size_t length = std::strlen(field);
  for (const char* line = text; line != nullptr && *line != '\0'; line = std::strchr(line, '\n')) {
    if (*line == '\n') ++line;
    if (std::strncmp(line, field, length) == 0) return std::strtoull(line + length, nullptr, 10);
  }
  return 0;
}

// False where the system keeps no such counts (the counts then all read 0).
inline bool ProcessIoCounted() { return ::access("/proc/self/io", R_OK) == 0; }

inline std::uint64_t BytesReadByProcess() { return ProcessIoCount("rchar:"); }
inline std::uint64_t BytesWrittenByProcess() { return ProcessIoCount("wchar:"); }
inline std::uint64_t WriteCallsByProcess() { return ProcessIoCount("syscw:"); }
