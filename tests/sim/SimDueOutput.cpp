#include "sim/SimDueOutput.h"

#include <algorithm>
#include <chrono>

#include "platform/CClock.h"
#include "sim/CSimDevice.h"

std::optional<std::vector<uint8_t>> TakeDueOutput(CSimDevice* device, size_t maxBytes, int realTimeoutMs,
                                                  std::unique_lock<std::mutex>& lock, std::condition_variable& wake) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(realTimeoutMs, 0));
  const CClock& clock = CClock::Get();
  int64_t manualLeft = std::max(realTimeoutMs, 0);
  for (;;) {
    if (device) {
      if (device->IsDisconnected()) return std::nullopt;
      auto bytes = device->TakeDue(maxBytes);
      if (!bytes.empty()) return bytes;
      if (device->IsDisconnected()) return std::nullopt;
    }
    if (clock.IsManual()) {
      // Manual time: the wait (a span of program time there) moves the clock on to the next
      // output's due time, or by the whole wait when nothing falls due within it.
      if (manualLeft <= 0) return std::vector<uint8_t>{};
      int64_t step = manualLeft;
      const int64_t now = clock.TickMs();
      if (const auto next = device ? device->NextDue() : std::nullopt; next && *next > now)
        step = std::min(step, *next - now);
      clock.Advance(step);
      manualLeft -= step;
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::vector<uint8_t>{};
    auto until = deadline;
    if (device) {
      if (const auto next = device->NextDue())
        until = std::min(until, now + clock.RealDuration(std::max<int64_t>(*next - clock.TickMs(), 0)));
    }
    wake.wait_until(lock, until);
  }
}
