#pragma once
// The ride recording of the evaluation benchmarks: 10 minutes x 3 axes at 1000 Hz with
// 20 travels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "evaluation/CRideEvaluator.h"

namespace benchride {

inline constexpr int kRate = 1000;
inline constexpr int kSamples = 600 * kRate;
inline constexpr int kTravels = 20;

// Alternating up and down travels of 20 m (jerk 1.0 m/s³, acceleration 0.8 m/s², speed
// 1.6 m/s) between rests, with offsets, horizontal vibration and noise.
struct RIDE {
  std::vector<double> x, y, z;
};

inline RIDE MakeRide() {
  const double dt = 1.0 / kRate;
  const double tj = 0.8, ta = (1.6 - 0.8 * 0.8) / 0.8;
  const double cruise = (20.0 - 2.0 * 1.6 * (2 * tj + ta) / 2.0) / 1.6;
  const double travel = 4 * tj + 2 * ta + cruise;
  const double rest = (kSamples * dt - kTravels * travel) / (kTravels + 1);
  // (duration, jerk) pieces of an up travel.
  const double pieces[7][2] = {{tj, 1.0},     {ta, 0.0}, {tj, -1.0}, {cruise, 0.0},
                               {tj, -1.0},    {ta, 0.0}, {tj, 1.0}};
  RIDE r{std::vector<double>(kSamples), std::vector<double>(kSamples),
         std::vector<double>(kSamples)};
  unsigned state = 99;
  auto noise = [&state] {
    state = 1664525u * state + 1013904223u;
    return state / 4294967296.0 - 0.5;
  };
  double acc = 0.0, t = 0.0;
  int i = 0;
  auto hold = [&](double duration, double jerk) {
    for (const double end = t + duration; t < end && i < kSamples; t += dt, ++i) {
      acc += jerk * dt;
      const double s = i * dt;
      r.x[i] = 0.03 + 0.05 * std::sin(2 * std::numbers::pi * 3.1 * s) + 0.02 * noise();
      r.y[i] = -0.02 + 0.04 * std::sin(2 * std::numbers::pi * 5.3 * s) + 0.02 * noise();
      r.z[i] = 9.80665 + acc + 0.02 * noise();
    }
  };
  hold(rest, 0.0);
  for (int k = 0; k < kTravels; ++k) {
    const double sign = k % 2 == 0 ? 1.0 : -1.0;
    for (const auto& piece : pieces) hold(piece[0], sign * piece[1]);
    acc = 0.0;
    hold(rest, 0.0);
  }
  hold(kSamples * dt, 0.0);
  return r;
}

// Puts the ride into an engine allocated for kSamples, for an evaluation in `mode` over
// the whole recording.
inline void LoadRide(CRideEvaluator& e, const RIDE& ride, int mode) {
  std::copy(ride.x.begin(), ride.x.end(), e.m_pAccX.get());
  std::copy(ride.y.begin(), ride.y.end(), e.m_pAccY.get());
  std::copy(ride.z.begin(), ride.z.end(), e.m_pAccZ.get());
  e.m_nCountX = e.m_nCountY = e.m_nCountZ = kSamples;
  e.m_dSamplePeriod = 1.0 / kRate;
  e.m_nMode = mode;
  e.m_dStart = 0.0;
  e.m_dEnd = kSamples * e.m_dSamplePeriod;
  e.m_dInclination = 0.0;
}

}  // namespace benchride
