#pragma once
// What the ride view touches of the ride monitor's algorithm unit (a higher layer, the ride
// analyser's): its processed-seconds counter, cleared when a ride view is built, and the travel
// index words that a wear-monitor recording brings. The unit registers the two operations at
// start; until then they do nothing.
#include <array>
#include <cstdint>
#include <functional>

struct RIDEMONITORSTATEHOOKS {
  std::function<void()> resetSeconds;
  // Words 1..10 from entries 0..9 and words 13..15 from entries 10..12; word 0 becomes 0.
  std::function<void(const std::array<uint16_t, 13>& entries)> setTravelIndices;
  // Closes the settings dialog of a device-algorithm run that waits for it (as Cancel); the
  // view calls it when it closes, before it stops the engine.
  std::function<void()> closeReplayDialog;
};

void SetRideMonitorStateHooks(RIDEMONITORSTATEHOOKS hooks);
const RIDEMONITORSTATEHOOKS& RideMonitorStateHooks();
