#pragma once
// The results of the load-measurement reports that are evaluated nowhere else: the spread of
// single rope weights, the before/after comparison of a rope tensioning with the gain in rope
// service life, the balancing factor with static and dynamic traction, and the calibration
// state of a device or sensor. Weights are in kg as the device stores them; callers scale
// the load results into the user's unit. Every total, average, minimum and maximum is taken
// over the active channels only.
#include <array>
#include <cstdint>
#include <optional>

using LOADWEIGHTS = std::array<std::int16_t, 12>;
using LOADCHANNELS = std::array<bool, 12>;  // active sensor per channel

struct SINGLEWEIGHTSEVAL {
  double total = 0;      // sum of the active weights
  double average = 0;    // total / active sensors; 0 without any
  double avdevload = 0;  // mean absolute deviation from the average
  // largest minus smallest active weight; none without an active sensor
  std::optional<double> maxdevload;
  double avdev = 999.99;  // percent of the average
  double maxdev = 999.9;  // percent of the largest weight
};
SINGLEWEIGHTSEVAL EvaluateSingleWeights(const LOADWEIGHTS& weights, const LOADCHANNELS& active);

struct TENSIONINGEVAL {
  double averageBefore = 0, averageAfter = 0;
  double avdevloadBefore = 0, avdevloadAfter = 0;
  double maxdevloadBefore = 0, maxdevloadAfter = 0;
  double avdevBefore = 999.99, avdevAfter = 999.99;
  double maxdevBefore = 999.99, maxdevAfter = 999.99;
  float gain = 0;  // service-life gain in percent
};
TENSIONINGEVAL EvaluateTensioning(const LOADWEIGHTS& before, const LOADWEIGHTS& after, const LOADCHANNELS& active);

// The rope service life of a relative load spread q, in percent, rounded down to a multiple of
// 0.25 (Feyrer's L(q) = 170.75 e^(-2.151 q)).
float RopeServiceLife(float q);
// L(qAfter) - L(qBefore) with both spreads cut to three decimals and, unless both lie below
// 0.05 or both above 0.3, clamped into 0.05 .. 0.3.
float RopeServiceLifeGain(float qBefore, float qAfter);

// A traction figure without meaning (no car weight, a traction ratio over 0, no rated speed
// for the dynamic one) is empty.
struct TRACTIONEVAL {
  double balance = 0;  // (counterweight - car) / rated load
  std::optional<double> staticTraction, dynamicTraction;
  std::optional<double> staticMaxLoad, dynamicMaxLoad;
};
// car, counterweight and rated load in the same unit; ratedSpeed in m/s. A traction ratio
// (numerator / denominator) applies to the car weight when hasRatio is set.
TRACTIONEVAL EvaluateTraction(double car, double counterweight, double rated, bool hasRatio, double numerator,
                              double denominator, double ratedSpeed);

// The calibration period in days: defaultDays, or 730 when the device marks a two-year period
// (unless defaultDays is longer).
int CalibrationLimitDays(int defaultDays, bool twoYearPeriod);
