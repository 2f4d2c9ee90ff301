#pragma once
// How a simulated link hands a device's output to the host: wait, up to a real-time limit,
// until output of the device is due on the program clock, and take it.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class CSimDevice;

// Takes at most `maxBytes` of due output of `device` (may be null: nothing ever comes),
// waiting up to `realTimeoutMs` (0: only look). `lock` holds the mutex that the device's
// output listener takes before it notifies `wake`. The bytes, none on a time-out, or
// nothing when the device dropped the link. In manual program time the wait moves the clock on
// instead of passing, so that a host's read always meets the device's output at its due time.
std::optional<std::vector<uint8_t>> TakeDueOutput(CSimDevice* device, size_t maxBytes, int realTimeoutMs,
                                                  std::unique_lock<std::mutex>& lock, std::condition_variable& wake);
