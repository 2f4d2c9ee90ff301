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

// A figure without meaning is empty: every figure without an active sensor, a percentage of
// an average or a largest weight of 0.
struct SINGLEWEIGHTSEVAL {
  std::optional<double> total;       // sum of the active weights
  std::optional<double> average;     // total / active sensors
  std::optional<double> avdevload;   // mean absolute deviation from the average
  std::optional<double> maxdevload;  // largest minus smallest active weight
  std::optional<double> avdev;       // percent of the average
  std::optional<double> maxdev;      // percent of the largest weight
};
SINGLEWEIGHTSEVAL EvaluateSingleWeights(const LOADWEIGHTS& weights, const LOADCHANNELS& active);

struct TENSIONINGEVAL {
  std::optional<double> averageBefore, averageAfter;
  std::optional<double> avdevloadBefore, avdevloadAfter;
  std::optional<double> maxdevloadBefore, maxdevloadAfter;
  std::optional<double> avdevBefore, avdevAfter;
  std::optional<double> maxdevBefore, maxdevAfter;
  std::optional<float> gain;  // service-life gain in percent
};
TENSIONINGEVAL EvaluateTensioning(const LOADWEIGHTS& before, const LOADWEIGHTS& after, const LOADCHANNELS& active);

// The rope service life of a relative load spread q, in percent, rounded down to a multiple of
// 0.25 (Feyrer's L(q) = 170.75 e^(-2.151 q)).
float RopeServiceLife(float q);
// L(qAfter) - L(qBefore) with both spreads cut to three decimals and, unless both lie below
// 0.05 or both above 0.3, clamped into 0.05 .. 0.3.
float RopeServiceLifeGain(float qBefore, float qAfter);

// The balancing factor (counterweight - car) / rated load, the one rule of the load and the
// inspection reports: empty when the car weight, the counterweight or the rated load is 0
// (never weighed or entered), since the factor then means nothing.
std::optional<double> BalancingFactor(double car, double counterweight, double rated);

// A traction figure without meaning (no car weight, a traction ratio over 0, no rated speed
// for the dynamic one) is empty.
struct TRACTIONEVAL {
  std::optional<double> balance;  // BalancingFactor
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
