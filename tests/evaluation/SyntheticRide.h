#pragma once
// The synthetic lift ride of tests/tools/travel_reference.py (rest, 20 m up, rest, 20 m down,
// rest; jerk 1.0 m/s³, acceleration 0.8 m/s², speed 1.6 m/s; offsets, a slow drift in Z,
// horizontal vibration and noise), and the preparation a ride evaluation makes before the
// travel detection.
#include <vector>

#include "evaluation/CRideEvaluator.h"

namespace evaltest {

struct RIDESIGNAL {
  std::vector<double> x, y, z;
};

// The ride sampled at rate samples per second, or every samplePeriod seconds.
RIDESIGNAL SyntheticRide(int rate);
RIDESIGNAL SyntheticRideSampledEvery(double samplePeriod);

// Allocates the engine for the signal and loads it (sample period 1 / rate, or as given).
void LoadRide(CRideEvaluator& engine, const RIDESIGNAL& ride, int rate);
void LoadRideSampledEvery(CRideEvaluator& engine, const RIDESIGNAL& ride, double samplePeriod);

// Offsets, 1 Hz and 10 Hz low-passes, weightings and jerk over the whole record, as the ride
// evaluation prepares them; then DetectTravels over the samples from nFirst on. Returns its
// result (or -1 when a preparation step fails).
int PrepareAndDetect(CRideEvaluator& engine, uint32_t nFirst = 0);

}  // namespace evaltest
