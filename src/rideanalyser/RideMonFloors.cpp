// Floors and car movement: the nearest floor to an APS position, the floor-height fit and the
// anomalous car movement check during constant speed.
#include <cmath>

#include "rideanalyser/RideMonRuntime.h"

// Measures the position against each floor and keeps the smallest magnitude, but returns the
// distance with its sign: positive when the position count lies above the floor's. The result
// counts from 0, so floor k uses positions[k + 1]. Without a usable position it is 0xFFFF with a
// distance of -9999.
std::uint16_t RideMonNearestFloor(std::uint32_t position, float& distanceMm) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  distanceMm = -9999.0f;
  if (!s.apsInstalled || s.floors == nullptr || position == RIDEMON_NO_POSITION) return 0xFFFF;
  std::uint16_t best = 0xFFFF;
  double bestDistance = 0.0;
  for (int k = 0; k < RIDEMON_FLOORS; ++k) {
    const double d = (static_cast<double>(position) - s.floors->positions[k + 1]) * s.apsIncInMm;
    // The first floor is taken unconditionally. The strict comparison then lets the lower index
    // win a tie.
    if (best == 0xFFFF || std::fabs(d) < std::fabs(bestDistance)) {
      best = static_cast<std::uint16_t>(k);
      bestDistance = d;
    }
  }
  distanceMm = static_cast<float>(bestDistance);
  return best;
}

// Least-squares line through the measured heights, both axes relative to the first floor. Points
// (0,0), (3,3), (6,6) give det = 3 × 45 − 81 = 54, intercept 0 and slope 9 / 9 = 1.
bool RideMonFitFloorHeights() {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (s.floors == nullptr) return false;
  const std::int16_t* h = s.floors->measuredHeights;
  if (h[0] == RIDEMON_NO_LOAD) return false;
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, x = 0;
  for (int k = 0; k < RIDEMON_FLOORS; ++k) {
    if (s.apsInstalled) {
      x = RideMonApsDifference(static_cast<std::uint32_t>(s.floors->positions[1]),
                               static_cast<std::uint32_t>(s.floors->positions[k + 1])) *
          static_cast<double>(s.apsIncInMm) / 1000.0;
    } else if (k > 0) {
      // Without an APS the entries are added up as steps. This precedes the missing-height test,
      // so a floor without a measurement still moves x on.
      x += s.floors->positions[k + 1];
    }
    if (h[k] == RIDEMON_NO_LOAD) continue;
    const double y = h[k] - h[0];
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double det = n * sxx - sx * sx;
  // det vanishes when the x values coincide, and sx is the divisor of the slope below.
  if (n < 3 || std::fabs(det) < 1e-6 || sx == 0.0) return false;
  const double intercept = (sy * sxx - sx * sxy) / det;
  s.floors->heightSlope = (sy - n * intercept) / sx;
  return true;
}

void RideMonCheckCarMovement() {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (s.carMovementLimit == 0.0f) return;
  const auto* xs = static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_X].data);
  const auto* ys = static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_Y].data);
  const int n = s.sampleRate / 2;
  if (n == 0) return;
  // Adding ringLength before the modulo keeps the index from going negative: index 2, length 1000,
  // back 5 gives 997.
  const auto at = [&](int back) { return (s.detector.ringIndex + s.ringLength - back) % s.ringLength; };
  double mx = 0, my = 0;
  for (int k = 0; k < n; ++k) {
    mx += xs[at(k)];
    my += ys[at(k)];
  }
  mx /= n;
  my /= n;
  double sum = 0;
  for (int k = 0; k < n; ++k) {
    // Subtracting the window's mean removes a constant offset, so only the movement counts towards
    // the RMS over half a second.
    const double x = (xs[at(k)] - mx) / RIDEMON_XY_COUNTS_PER_MS2;
    const double y = (ys[at(k)] - my) / RIDEMON_XY_COUNTS_PER_MS2;
    sum += x * x + y * y;
  }
  if (std::sqrt(sum / n) < s.carMovementLimit) return;
  s.event.low |= RIDEMON_EV_ANOMALOUS_CARMOVE;
  // A quarter second back is the middle of the window: 25 of 50 samples at 100 Hz.
  const int back = at(s.sampleRate / 4);
  float distance = -9999.0f;
  const std::uint16_t floor =
      RideMonNearestFloor(static_cast<const std::uint32_t*>(s.channels[RIDEMON_CH_APS].data)[back], distance);
  s.detector.anomalousFloor = floor == 0xFFFF ? -1 : floor;
  s.detector.anomalousDistance = distance;
  const std::int16_t load = static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_LOAD].data)[back];
  const std::int16_t offset = s.detector.direction == 2 ? s.loadOffsetDown : s.loadOffsetUp;
  s.detector.anomalousLoad = load == RIDEMON_NO_LOAD ? -9999.0f : static_cast<float>(load + offset);
}
