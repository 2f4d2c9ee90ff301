/*
 * Computes the figures of the load reports as pure functions without shared state, so they can be
 * called in any order. The weight evaluations first count the active channels, then collect total,
 * deviations and extremes in one pass, and leave a result empty where a division would have no
 * meaning. EvaluateTensioning passes its relative spreads on to RopeServiceLifeGain, which
 * subtracts two RopeServiceLife values. EvaluateTraction takes its balance from BalancingFactor.
 */
#include "reports/LoadReportEvaluation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLoadChannels = 12;
constexpr int kTwoYearDays = 730;
constexpr float kSpreadLow = 0.05f;
constexpr float kSpreadHigh = 0.3f;

int ActiveCount(const LOADCHANNELS& active) {
  return static_cast<int>(std::count(active.begin(), active.end(), true));
}

// The sum of the weights on the active channels: a weight a channel without an active sensor
// still carries in the file is no load of a rope.
int TotalOf(const LOADWEIGHTS& weights, const LOADCHANNELS& active) {
  // Twelve 16-bit weights cannot overflow an int.
  int total = 0;
  for (int i = 0; i < kLoadChannels; ++i)
    if (active[i]) total += weights[i];
  return total;
}

// The relative spread (max - min) / average in single precision, cut to three decimals; 0 for
// an average of 0.
float RelativeSpread(double max, double min, int total, int count) {
  const float average = static_cast<float>(total) / static_cast<float>(count);
  if (average == 0.0f) return 0.0f;
  const float q = static_cast<float>(max - min) / average;
  return std::trunc(q * 1000.0f) / 1000.0f;
}

}  // namespace

// Weights 90, 100 and 110 give average 100, mean deviation 20 / 3 = 6.67 or 6.67 %, and a largest
// difference of 20, which is 18.18 % of the largest weight 110. The two percentages have different
// bases.
SINGLEWEIGHTSEVAL EvaluateSingleWeights(const LOADWEIGHTS& weights, const LOADCHANNELS& active) {
  SINGLEWEIGHTSEVAL r;
  const int n = ActiveCount(active);
  if (n == 0) return r;
  const double total = TotalOf(weights, active);
  const double average = total / n;
  double deviation = 0;
  // The start value lies above what a 16-bit weight can hold, so the first active weight replaces
  // it.
  double min = 999999, max = 0;
  for (int i = 0; i < kLoadChannels; ++i) {
    if (!active[i]) continue;
    const double w = weights[i];
    deviation += std::fabs(w - average);
    min = std::min(min, w);
    max = std::max(max, w);
  }
  r.total = total;
  r.average = average;
  r.avdevload = deviation / n;
  r.maxdevload = max - min;
  // The loads above stay set even when the percentages have to be left empty.
  if (average > 0 && max > 0) {
    r.avdev = deviation / n / average * 100.0;
    r.maxdev = (max - min) / max * 100.0;
  }
  return r;
}

// Does for two sets of weights what EvaluateSingleWeights does for one, over the same active
// channels. The percentages before and after are decided separately, so one side can be empty
// while the other is set.
TENSIONINGEVAL EvaluateTensioning(const LOADWEIGHTS& before, const LOADWEIGHTS& after, const LOADCHANNELS& active) {
  TENSIONINGEVAL r;
  const int n = ActiveCount(active);
  if (n < 1) return r;
  const int totalBefore = TotalOf(before, active);
  const int totalAfter = TotalOf(after, active);
  const double averageBefore = static_cast<double>(totalBefore) / n;
  const double averageAfter = static_cast<double>(totalAfter) / n;
  double sumBefore = 0, sumAfter = 0;
  double minBefore = 99999999, maxBefore = 0, minAfter = 99999999, maxAfter = 0;
  for (int i = 0; i < kLoadChannels; ++i) {
    if (!active[i]) continue;
    const double wb = before[i], wa = after[i];
    sumBefore += std::fabs(wb - averageBefore);
    sumAfter += std::fabs(wa - averageAfter);
    minBefore = std::min(minBefore, wb);
    maxBefore = std::max(maxBefore, wb);
    minAfter = std::min(minAfter, wa);
    maxAfter = std::max(maxAfter, wa);
  }
  r.averageBefore = averageBefore;
  r.averageAfter = averageAfter;
  r.avdevloadBefore = sumBefore / n;
  r.avdevloadAfter = sumAfter / n;
  r.maxdevloadBefore = std::fabs(maxBefore - minBefore);
  r.maxdevloadAfter = std::fabs(maxAfter - minAfter);
  // An average of 0, or a largest weight of 0 (every active rope unloaded), leaves no
  // percentage.
  if (averageBefore > 0) {
    r.avdevBefore = *r.avdevloadBefore / averageBefore * 100.0;
    if (maxBefore != 0) r.maxdevBefore = std::fabs(*r.maxdevloadBefore / maxBefore) * 100.0;
  }
  if (averageAfter > 0) {
    r.avdevAfter = *r.avdevloadAfter / averageAfter * 100.0;
    if (maxAfter != 0) r.maxdevAfter = std::fabs(*r.maxdevloadAfter / maxAfter) * 100.0;
  }
  // The spreads are relative to the averages: unloaded ropes have none to compare.
  if (averageBefore > 0 && averageAfter > 0)
    r.gain = RopeServiceLifeGain(RelativeSpread(maxBefore, minBefore, totalBefore, n),
                                 RelativeSpread(maxAfter, minAfter, totalAfter, n));
  return r;
}

// A spread of 0 gives 683 quarters, or 170.75; a spread of 0.1 gives 550.8, cut to 550 quarters,
// or 137.5. The order of the casts decides the last quarter step, so rearranging the formula can
// change printed results.
float RopeServiceLife(float q) {
  // In double, then single precision, then in quarter steps: 400 x (1.7075 e^(-2.151 q)),
  // truncated, times 0.25.
  const float life = static_cast<float>(1.7075 * std::exp(-2.151 * static_cast<double>(q)));
  const float quarters = life * 400.0f;
  return static_cast<float>(static_cast<int>(quarters)) * 0.25f;
}

float RopeServiceLifeGain(float qBefore, float qAfter) {
  qBefore = std::trunc(qBefore * 1000.0f) / 1000.0f;
  qAfter = std::trunc(qAfter * 1000.0f) / 1000.0f;
  const bool bothLow = qBefore < kSpreadLow && qAfter < kSpreadLow;
  const bool bothHigh = qBefore > kSpreadHigh && qAfter > kSpreadHigh;
  // Spreads of 0.4 before and 0.02 after become 0.3 and 0.05, and the gain is 153.25 - 89.5 =
  // 63.75. When both lie outside on the same side, they are compared as they are.
  if (!bothLow && !bothHigh) {
    qBefore = std::clamp(qBefore, kSpreadLow, kSpreadHigh);
    qAfter = std::clamp(qAfter, kSpreadLow, kSpreadHigh);
  }
  return RopeServiceLife(qAfter) - RopeServiceLife(qBefore);
}

std::optional<double> BalancingFactor(double car, double counterweight, double rated) {
  // The zero test also guards the division. Car 1000, counterweight 1500 and rated load 1000 give
  // 0.5.
  if (car == 0 || counterweight == 0 || rated == 0) return std::nullopt;
  return (counterweight - car) / rated;
}

TRACTIONEVAL EvaluateTraction(double car, double counterweight, double rated, bool hasRatio, double numerator,
                              double denominator, double ratedSpeed) {
  TRACTIONEVAL r;
  // Set before the early returns, because the balance does not depend on the ratio or the speed.
  r.balance = BalancingFactor(car, counterweight, rated);
  if (hasRatio && denominator == 0) return r;
  const double reference = hasRatio ? numerator * car / denominator : car;
  // Catches a car weight of 0 as well as a ratio with numerator 0, ahead of the division.
  if (reference == 0) return r;
  const double traction = counterweight / reference;
  if (traction == 0) return r;
  // Car 1000 and counterweight 1500 without a ratio give a traction of 1.5 and a maximum load of
  // 1.5 x 1500 - 1000 = 1250.
  r.staticTraction = traction;
  r.staticMaxLoad = traction * counterweight - car;
  if (ratedSpeed > 0) {
    // At 2.5 m/s the exponent is 1 / 1.25 = 0.8, so a static traction of 1.5 falls to about 1.38.
    const double dynamic = std::pow(traction, 1.0 / (1.0 + ratedSpeed / 10.0));
    r.dynamicTraction = dynamic;
    r.dynamicMaxLoad = dynamic * counterweight - car;
  }
  return r;
}

int CalibrationLimitDays(int defaultDays, bool twoYearPeriod) {
  return twoYearPeriod ? std::max(kTwoYearDays, defaultDays) : defaultDays;
}
