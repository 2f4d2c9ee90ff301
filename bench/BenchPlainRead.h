#pragma once
// The anchor of the file-loading benchmarks: the whole file read with plain system calls,
// into a buffer made for the read (new[] without zeroing, as a loader would) or into one
// kept from the read before; and a load timed beside it.
#include <QString>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "BenchPaired.h"

namespace benchread {

inline std::size_t FileSize(const QString& path) {
  struct stat info {};
  return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

// Opens the file and reads all of it into the memory `buffer(size)` answers.
template <class Buffer>
bool ReadWhole(const QString& path, Buffer&& buffer) {
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  const auto size = static_cast<std::size_t>(info.st_size);
  char* out = ok ? buffer(size) : nullptr;
  for (std::size_t done = 0; ok && done < size;) {
    const ssize_t got = ::read(fd, out + done, size - done);
    ok = got > 0;
    done += ok ? static_cast<std::size_t>(got) : 0;
  }
  ::close(fd);
  return ok;
}

// Reads the file into `kept`, which grows when it must.
inline bool ReadIntoKept(const QString& path, std::vector<char>& kept) {
  return ReadWhole(path, [&](std::size_t size) {
    if (kept.size() < size) kept.resize(size);
    return kept.data();
  });
}

// Reads the file into a new buffer, freed again.
inline bool ReadIntoNew(const QString& path) {
  std::unique_ptr<char[]> buffer;
  const bool ok = ReadWhole(path, [&](std::size_t size) {
    buffer.reset(new char[size > 0 ? size : 1]);
    return buffer.get();
  });
  benchmark::DoNotOptimize(buffer.get());
  return ok;
}

// Loading `path` with `load(file)` into a new File object each time (kept false), beside a
// plain read into a new buffer; or into one File kept across the loads, beside a read into
// a kept buffer.
template <class File, class Load>
void LoadBesideRead(benchmark::State& state, const QString& path, bool kept, Load&& load) {
  if (path.isEmpty()) {
    state.SkipWithError("cannot create the file");
    return;
  }
  std::vector<char> buffer;
  File keptFile;
  benchpaired::Run(
      state, [&] { return kept ? ReadIntoKept(path, buffer) : ReadIntoNew(path); },
      [&] {
        if (kept) return load(keptFile);
        File file;
        return load(file);
      },
      static_cast<double>(FileSize(path)));
}

}  // namespace benchread
