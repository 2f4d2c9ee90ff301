/*
 * Reads the local time through a replaceable clock guarded by a mutex.
 */
#include "platform/WallClock.h"

#include <mutex>

#include "platform/LocalZoneOfThread.h"

namespace {
std::mutex g_clockMutex;
std::function<QDateTime()> g_clock;
}  // namespace

QDateTime CurrentLocalDateTime() {
  // The copy is called unlocked, so a clock that calls SetWallClock does not deadlock.
  std::function<QDateTime()> clock;
  {
    std::lock_guard lock(g_clockMutex);
    clock = g_clock;
  }
  return clock ? clock() : LocalNow();
}

void SetWallClock(std::function<QDateTime()> clock) {
  std::lock_guard lock(g_clockMutex);
  g_clock = std::move(clock);
}
