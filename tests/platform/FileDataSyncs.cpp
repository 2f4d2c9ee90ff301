/*
 * Counts fdatasync calls while a CFileDataSyncs object lives and can fail them with a chosen
 * errno; otherwise they go to the real function. The state is global, so objects must not overlap.
 */
#include "FileDataSyncs.h"

#include <atomic>
#include <cerrno>

extern "C" int __real_fdatasync(int fd);

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int> g_count{0};
std::atomic<int> g_failWith{0};
}  // namespace

extern "C" int __wrap_fdatasync(int fd) {
  if (g_counting.load()) {
    ++g_count;
    if (const int failWith = g_failWith.load(); failWith != 0) {
      errno = failWith;
      return -1;
    }
  }
  return __real_fdatasync(fd);
}

CFileDataSyncs::CFileDataSyncs(int failWith) {
  g_count = 0;
  g_failWith = failWith;
  // Switched on last, after count and error are set.
  g_counting = true;
}

CFileDataSyncs::~CFileDataSyncs() {
  g_counting = false;
  g_failWith = 0;
}

int CFileDataSyncs::Count() const { return g_count.load(); }
