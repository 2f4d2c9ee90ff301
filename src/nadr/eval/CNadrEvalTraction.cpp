// The traction test: the car is held while the machine pulls until the ropes slip. The
// lowest rope load before the load rises again gives the traction force factor.
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrSignalHelpers.h"
#include "tml/NadrCodes.h"

namespace {

// The start of the minimum searches: no average below it means none was found.
constexpr double kTractionNoMinimum = 1e10;
// The highest traction force factor taken as a measurement.
constexpr double kTractionMaxFactor = 100.0;

constexpr double kTractionNaN = std::numeric_limits<double>::quiet_NaN();

// A double held in single precision, as the payloads are stored.
double TractionSingle(double x) { return static_cast<double>(static_cast<float>(x)); }

// Traction needed to hold 125 % of the rated load: (1.25 × rated + car) / CW.
double TractionRequired(double car, double cw, double rated) { return (1.25 * rated + car) / cw; }

// The two halves' checks; neither holds without car, counterweight and rated load.
bool TractionStaticHolds(double factor, const NADRNUMBER& car, const NADRNUMBER& cw, const NADRNUMBER& rated) {
  if (!car || !cw || !rated) return false;
  return factor > TractionRequired(*car, *cw, *rated) && factor > *car / *cw && factor < 50.0;
}

bool TractionDynamicHolds(double factor, const NADRNUMBER& car, const NADRNUMBER& cw, const NADRNUMBER& rated) {
  if (!car || !cw || !rated) return false;
  return factor > *cw / *car && factor > TractionRequired(*car, *cw, *rated);
}

bool TractionIsStandard(int standard) { return !NadrStandardName(standard).empty(); }

// A number of samples trunc(seconds / dt); 0 when it is not a positive int.
int TractionSamples(double seconds, double dt) {
  const double samples = seconds / dt;
  return samples >= 1.0 && samples < INT_MAX ? static_cast<int>(samples) : 0;
}

}  // namespace

bool CNadrEval::EvaluateTraction(const double* s, const double* r, int n, NADRTRACTIONRESULT& result, double dt,
                                 NADRNUMBER massCar, NADRNUMBER massCW, NADRNUMBER rated, NADRNUMBER speed) {
  result.valid = false;
  // The factors divide the counterweight by the lowest load in kg: without either there is
  // no factor.
  const NADRNUMBER counterweight = NadrLoadInKg(*this) ? massCW : std::nullopt;
  // Half a second must hold at least one sample.
  const int f = TractionSamples(0.5, dt);
  if (s == nullptr || r == nullptr || n < 1 || f < 1) return false;
  std::vector<double> scratch;
  try {
    scratch.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }

  const auto store = [&](int riseIndex, double minLoad) {
    result.riseIndex = riseIndex;
    result.minLoad = minLoad;
    result.tractionFactor = counterweight ? *counterweight / minLoad : kTractionNaN;
    result.loadDifference = counterweight ? *counterweight - minLoad : kTractionNaN;
  };

  // The lowest half-second mean of the smoothed load and its first position.
  MovingSum(s, scratch.data(), n, f);
  for (double& x : scratch) x /= f;
  const int h = f / 2;
  if (h + 1 > n - h - 2) {
    // Too short for one half-second mean: no lowest level.
    store(n, kTractionNoMinimum);
    return false;
  }
  double lowest = scratch[static_cast<std::size_t>(h + 1)];
  int g = h + 1;
  for (int i = h + 2; i <= n - h - 2; ++i)
    if (scratch[static_cast<std::size_t>(i)] < lowest) {
      lowest = scratch[static_cast<std::size_t>(i)];
      g = i;
    }
  const double startLevel = scratch[static_cast<std::size_t>(h + 1)];

  // Where the load rises again, and the width of the average of the lowest load: the load
  // above 1.25 × its start level (averaged over at most 2 s), else the half-second mean above
  // 1.2 × the lowest level (at most 1 s); neither within the last 100 samples.
  const auto firstAbove = [&](const double* row, double level) {
    for (int o = g; o < n - 100; ++o)
      if (row[o] > level) return o;
    return -1;
  };
  int riseIndex = n;
  int width = 0;
  if (const int o = firstAbove(s, 1.25 * startLevel); o > 0) {
    riseIndex = o;
    width = (o - g) * dt < 2.0 ? o - g : TractionSamples(2.0, dt);
  } else {
    const int o2 = firstAbove(scratch.data(), 1.2 * lowest);
    riseIndex = o2 > 0 ? o2 : n;
    width = (riseIndex - g) * dt < 1.0 ? riseIndex - g : TractionSamples(1.0, dt);
  }
  // A rise at the lowest point itself leaves nothing to average: no result.
  if (width < 1) {
    store(riseIndex, kTractionNoMinimum);
    return false;
  }

  // The lowest mean of the load over `width` samples before the rise.
  MovingSum(r, scratch.data(), n, width);
  const int valid = n - width / 2;
  for (int i = 0; i < valid; ++i) scratch[static_cast<std::size_t>(i)] /= width;
  const int end = std::min(riseIndex, valid);
  double minLoad = kTractionNoMinimum;
  for (int i = width / 2 + 1; i < end; ++i) minLoad = std::min(minLoad, scratch[static_cast<std::size_t>(i)]);
  store(riseIndex, minLoad);

  // No average before the rise, or a factor out of range (a lowest load near 0 or
  // negative): no result. Without a factor the lowest load alone is the result.
  const double T = result.tractionFactor;
  if (minLoad == kTractionNoMinimum) return false;
  if (counterweight && (!std::isfinite(T) || T < 0.0 || T > kTractionMaxFactor)) return false;

  // A payload from a factor (0 for a factor of 0) and the car; its ratio to the rated load.
  const auto payload = [&](double factor) {
    if (!counterweight || !massCar) return kTractionNaN;
    return factor == 0.0 ? 0.0 : TractionSingle(factor * *counterweight - *massCar);
  };
  const auto ratio = [&](double load) { return rated ? TractionSingle(load / *rated) : kTractionNaN; };
  result.staticTractionFactor = T;
  result.staticMaxPayload = payload(T);
  result.staticPayloadRatio = ratio(result.staticMaxPayload);
  const double dynamic = speed ? std::pow(T, 1.0 / (*speed / 10.0 + 1.0)) : kTractionNaN;
  result.dynamicTractionFactor = dynamic;
  result.dynamicMaxPayload = payload(dynamic);
  result.dynamicPayloadRatio = ratio(result.dynamicMaxPayload);
  result.valid = true;

  SetAllVerdicts(TractionStaticHolds(T, massCar, massCW, rated) &&
                 TractionDynamicHolds(dynamic, massCar, massCW, rated));
  return true;
}

bool CNadrEval::CheckStaticTraction(int standard) const {
  return TractionIsStandard(standard) &&
         TractionStaticHolds(traction.staticTractionFactor, numbers.weightCar, numbers.weightCW, numbers.ratedLoad);
}

bool CNadrEval::CheckDynamicTraction(int standard) const {
  return TractionIsStandard(standard) &&
         TractionDynamicHolds(traction.dynamicTractionFactor, numbers.weightCar, numbers.weightCW, numbers.ratedLoad);
}
