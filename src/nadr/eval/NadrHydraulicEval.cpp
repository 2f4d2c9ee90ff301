// The hydraulic evaluations of the hand pump relief valve ('C'), the pressure drop tests
// ('E'..'G') and the system pressure resistance ('H'). Pressures in kPa, times in s.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"

namespace {
constexpr int kHydRowPressure = 19;
constexpr int kHydRowSmoothed = 21;
constexpr int kHydRowTime = 22;
constexpr double kHydDegenerate = 1e-6;
constexpr double kHydSteepSlope = 0.1;      // kPa/s
constexpr double kHydFallenOffShare = 0.3;  // of the last line value
// The smoothed row averages over 0.1 s; the pressure drops look at half-second windows, the
// system pressure fits lines over one second.
constexpr double kHydSmoothingSeconds = 0.1;
constexpr double kHydDropWindowSeconds = 0.5;
constexpr double kHydResistanceWindowSeconds = 1.0;

// Samples in `seconds` at `dt`, truncated; 0 for an interval that is not finite and
// positive, and bounded so that a tiny interval cannot overflow an int.
int HydSamplesIn(double seconds, double dt) noexcept {
  if (!std::isfinite(dt) || dt <= 0.0) return 0;
  const double samples = std::trunc(seconds / dt);
  return samples >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                           : static_cast<int>(samples);
}
}  // namespace

double CNadrEval::HydraulicShortestSeconds(std::uint8_t code) noexcept {
  switch (code) {
    case NADRTEST_OVER_PRESSURE_SWITCH:
    case NADRTEST_PRESSURE_RELIEF_VALVE:
    case NADRTEST_HAND_PUMP_RELIEF_VALVE:
    case NADRTEST_RELEVELLING:
    case NADRTEST_STATIC_PRESSURE:
    case NADRTEST_WEIGHT_BY_PRESSURE: return kHydSmoothingSeconds;
    case NADRTEST_RUPTURE_VALVE:
    case NADRTEST_ONE_WAY_RESTRICTOR:
    case NADRTEST_PIPE_RUPTURE_SAFETY: return kHydDropWindowSeconds;
    case NADRTEST_SYSTEM_PRESSURE: return kHydResistanceWindowSeconds;
    default: return 0.0;
  }
}

bool CNadrEval::HydraulicRecordingTooShort(std::uint8_t code) const noexcept {
  const int n = channels.rowCount[kHydRowPressure];
  const double shortest = HydraulicShortestSeconds(code);
  return n > 0 && shortest > 0.0 && n <= HydSamplesIn(shortest, channels.rowInterval[kHydRowPressure]);
}

bool CNadrEval::HydraulicRowsReady() const noexcept {
  return paramsSet && channels.rowCount[kHydRowPressure] > 0 && channels.rowCount[kHydRowSmoothed] > 0 &&
         channels.rowCount[kHydRowTime] > 0;
}

bool CNadrEval::EvaluateHydraulicDrop(HYDDROPRESULT& block) {
  if (!HydraulicRowsReady()) return false;
  // The derived rows are as long as row 19; a shorter one bounds the walk.
  const int n = std::min({channels.rowCount[kHydRowPressure], channels.rowCount[kHydRowSmoothed],
                          channels.rowCount[kHydRowTime]});
  return EvaluatePressureDrop(Row(kHydRowSmoothed), Row(kHydRowTime), n, block,
                              channels.rowInterval[kHydRowPressure]);
}

bool CNadrEval::EvaluateHydraulicResistance() {
  if (!HydraulicRowsReady()) return false;
  const int n = std::min({channels.rowCount[kHydRowPressure], channels.rowCount[kHydRowSmoothed],
                          channels.rowCount[kHydRowTime]});
  return EvaluatePressureResistance(Row(kHydRowPressure), Row(kHydRowSmoothed), Row(kHydRowTime), n,
                                    hydSystemPressure, channels.rowInterval[kHydRowPressure]);
}

bool CNadrEval::EvaluateHandPumpRelief() {
  const int n = std::min(channels.rowCount[kHydRowPressure], channels.rowCount[kHydRowSmoothed]);
  if (!paramsSet || channels.rowCount[kHydRowSmoothed] <= 0 || n <= 0) return false;
  hydHandPump.valid = false;
  if (HydraulicRecordingTooShort(NADRTEST_HAND_PUMP_RELIEF_VALVE)) return false;
  const double* smoothed = Row(kHydRowSmoothed);
  double peak = 0.0;
  int peakAt = -1;
  for (int i = 0; i < n; ++i)
    if (smoothed[i] > peak) {
      peak = smoothed[i];
      peakAt = i;
    }
  // Without a positive sample there is no peak position: the minimum is sought over the
  // whole recording.
  const int from = peakAt < 0 ? 0 : peakAt + 1;
  double minimum = 1000000.0;
  for (int i = from; i < n; ++i) minimum = std::min(minimum, smoothed[i]);
  hydHandPump.peak = peak;
  hydHandPump.minimumAfterPeak = minimum;
  hydHandPump.valid = true;
  SetAllVerdicts(true);
  return true;
}

bool CNadrEval::EvaluatePressureDrop(const double* smoothed, const double* time, int n, HYDDROPRESULT& block,
                                     double dt) {
  if (smoothed == nullptr || time == nullptr || n <= 0) return false;
  block.valid = false;
  const int w = HydSamplesIn(kHydDropWindowSeconds, dt);
  const int step = w / 5;
  if (step <= 0) return false;

  // The recording qualifies when one half-second window of the time row is not degenerate.
  bool qualified = false;
  for (long long s = 0; !qualified && s < static_cast<long long>(n) - w; s += step) {
    double st = 0.0, stt = 0.0;
    for (int i = 0; i < w; ++i) {
      const double t = time[s + i];
      st += t;
      stt += t * t;
    }
    qualified = std::fabs(w * stt - st * st) >= kHydDegenerate;
  }
  if (!qualified) return false;

  // The minimum starts above any pressure, so a system above 10000 kPa reports its own.
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = 0.0;
  for (int i = 0; i < n; ++i) {
    minimum = std::min(minimum, smoothed[i]);
    maximum = std::max(maximum, smoothed[i]);
  }
  block.minimum = minimum;
  block.drop = maximum - minimum;
  block.valid = true;
  SetAllVerdicts(true);
  return true;
}

bool CNadrEval::EvaluatePressureResistance(const double* pressure, const double* smoothed, const double* time,
                                           int n, HYDRESISTRESULT& block, double dt) {
  if (pressure == nullptr || smoothed == nullptr || time == nullptr || n <= 0) return false;
  block.valid = false;
  const int w = HydSamplesIn(kHydResistanceWindowSeconds, dt);
  if (static_cast<long long>(n) - w <= 0) return false;
  // A quarter window of no samples would never move the window on.
  const int step = w / 4;
  if (step <= 0) return false;
  std::vector<double> slopes, values;
  try {
    slopes.reserve(static_cast<std::size_t>(n));
    values.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }

  double maximum = 0.0;
  for (int s = 0; s < n - w; s += step) {
    double st = 0.0, sp = 0.0, stt = 0.0, stp = 0.0;
    for (int i = s; i < s + w; ++i) {
      st += time[i];
      sp += pressure[i];
      stt += time[i] * time[i];
      stp += time[i] * pressure[i];
    }
    const double d = w * stt - st * st;
    if (std::fabs(d) < kHydDegenerate) continue;
    const double a = (stt * sp - stp * st) / d;
    const double b = (sp - a * w) / st;
    const double v = b * time[s + w / 2] + a;
    slopes.push_back(b);
    values.push_back(v);
    maximum = std::max(maximum, v);
  }
  if (values.empty()) return false;

  // The smallest line value until the pressure has clearly fallen off: a steep line while the
  // smoothed pressure is below 30 % of the last line value ends the walk (that entry counts).
  const double last = values.back();
  double minimum = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < values.size(); ++k) {
    minimum = std::min(minimum, values[k]);
    const long long at = std::min(static_cast<long long>(k) * w / 4, static_cast<long long>(n) - 1);
    if (std::fabs(slopes[k]) > kHydSteepSlope && kHydFallenOffShare * last > std::fabs(smoothed[at])) break;
  }
  block.maximum = maximum;
  block.minimum = minimum;
  block.valid = true;
  SetAllVerdicts(true);
  return true;
}
