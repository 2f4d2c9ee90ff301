#pragma once
// Test rides for the ride monitor's travel evaluation: jerk-limited travels of the kinematic
// generator (RideMonRideFixture.h) as the acceleration counts a fed record holds, with a small
// deterministic noise and a slow sensor drift, fed through RideMonFeedTravel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "RideMonRideFixture.h"
#include "rideanalyser/RideMonEval.h"

namespace ridemontest {

inline std::int16_t RideMonCounts(double accel) {
  const double counts = std::lround(accel * RIDEMON_ACCEL_COUNTS / RIDEMON_ACCEL_FULL_SCALE);
  return static_cast<std::int16_t>(std::clamp(counts, -32768.0, 32767.0));
}

struct FEDRIDE {
  RIDESAMPLES truth;  // the generator's acceleration and position of Z
  std::vector<std::int16_t> x, y, z, fourth;
  int motionStart = 0, motionEnd = 0;  // first and last moving sample of the record

  // Feeds the whole record: doors close `doorSeconds` before the motion and open as long after it.
  std::uint8_t Feed(int rate, double doorSeconds = 1.5) const {
    const int n = static_cast<int>(z.size());
    const int door = static_cast<int>(doorSeconds * rate);
    return RideMonFeedTravel(x, y, z, fourth, 0, static_cast<std::uint16_t>(std::max(motionStart - door, 0)),
                             static_cast<std::uint16_t>(motionStart), static_cast<std::uint16_t>(motionEnd),
                             static_cast<std::uint16_t>(std::min(motionEnd + door, n)),
                             static_cast<std::uint16_t>(n));
  }
};

// The segments as a fed record: Z = the travel + drift (m/s² per second of record) + noise,
// X and Y noise only, the fourth channel a constant 12.34 (counts 1234).
inline FEDRIDE MakeFedRide(const std::vector<JERKSEGMENT>& segments, int rate, double noise = 0.004,
                           double drift = 0.0005) {
  FEDRIDE ride;
  ride.truth = GenerateRide(segments, rate);
  const int n = static_cast<int>(ride.truth.accel.size());
  unsigned state = 2024u;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24) - 0.5;
  };
  ride.motionStart = -1;
  for (int i = 0; i < n; ++i) {
    const double a = ride.truth.accel[i];
    if (std::fabs(a) > 1e-9 && ride.motionStart < 0) ride.motionStart = i;
    if (std::fabs(a) > 1e-9) ride.motionEnd = i;
    ride.z.push_back(RideMonCounts(a + drift * i / rate + 2.0 * noise * next()));
    ride.x.push_back(RideMonCounts(2.0 * noise * next()));
    ride.y.push_back(RideMonCounts(2.0 * noise * next()));
    ride.fourth.push_back(1234);
  }
  return ride;
}

}  // namespace ridemontest
