#include "sim/SimDueOutput.h"

#include <algorithm>
#include <chrono>

#include "platform/CClock.h"
#include "sim/CSimDevice.h"

std::optional<std::vector<uint8_t>> TakeDueOutput(CSimDevice* device, size_t maxBytes, int realTimeoutMs,
                                                  std::unique_lock<std::mutex>& lock, std::condition_variable& wake) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(realTimeoutMs, 0));
  const CClock& clock = CClock::Get();
  for (;;) {
    if (device) {
      if (device->IsDisconnected()) return std::nullopt;
      auto bytes = device->TakeDue(maxBytes);
      if (!bytes.empty()) return bytes;
      if (device->IsDisconnected()) return std::nullopt;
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
