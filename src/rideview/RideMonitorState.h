#pragma once
// What the ride view touches of the ride monitor's algorithm unit (a higher layer, the ride
// analyser's): its processed-seconds counter, cleared when a ride view is built, and the travel
// index words that a wear-monitor recording brings, and the positions its algorithms found. The
// unit registers the operations at start; until then they do nothing.
#include <array>
#include <cstdint>
#include <functional>

// The ride monitor's phase positions as one evaluation left them: word 0 the start offset
// (0xFFFF unset), words 1..10, 13 and 14 phase positions, word 15 the length (samples, 0xFFFF
// unset), the algorithms' samples per second and the seconds they processed.
struct RIDEMONPOSITIONS {
  std::array<uint16_t, 16> words;
  int nSampleRate = 0;
  int nSeconds = 0;
  RIDEMONPOSITIONS() { words.fill(kUnset); }
  static constexpr uint16_t kUnset = 0xFFFF;
  // Positions of a wear-monitor recording: offset 0, words 1..10 from entries 0..9, words
  // 13..15 from entries 10..12, nothing processed.
  static RIDEMONPOSITIONS FromTravelIndices(const std::array<uint16_t, 13>& entries);
};

struct RIDEMONITORSTATEHOOKS {
  std::function<void()> resetSeconds;
  // Words 1..10 from entries 0..9 and words 13..15 from entries 10..12; word 0 becomes 0.
  std::function<void(const std::array<uint16_t, 13>& entries)> setTravelIndices;
  // The positions the algorithms hold now (read once a simulated evaluation has ended).
  std::function<RIDEMONPOSITIONS()> readPositions;
  // Closes the settings dialog of a device-algorithm run that waits for it (as Cancel); the
  // view calls it when it closes, before it stops the engine.
  std::function<void()> closeReplayDialog;
};

void SetRideMonitorStateHooks(RIDEMONITORSTATEHOOKS hooks);
const RIDEMONITORSTATEHOOKS& RideMonitorStateHooks();
