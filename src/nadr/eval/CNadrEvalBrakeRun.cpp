// The brake run analysis: drift-corrected velocity and distance, the runs, the braking phase
// of each run, its deceleration and the brake force, the values at 125 % load and the
// static forces.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrBrakeKernels.h"
#include "nadr/eval/NadrRunDetection.h"
#include "nadr/eval/NadrSignalHelpers.h"

namespace {

constexpr double kBrakeRunG = 9.80665;
constexpr double kBrakeRunNaN = std::numeric_limits<double>::quiet_NaN();

// dt × running sum of x into out.
void BrakeRunIntegrate(const double* x, double* out, int n, double dt) {
  CumulativeSum(x, out, n, 0.0, 0.0);
  for (int k = 0; k < n; ++k) out[k] *= dt;
}

// Adds the constant that makes the integral of x end at 0.
void BrakeRunEndAtRest(double* x, double* scratch, int n) {
  CumulativeSum(x, scratch, n, 0.0, 0.0);
  const double offset = -scratch[n - 1] / n;
  for (int k = 0; k < n; ++k) x[k] += offset;
}

void BrakeRunZero(double* v, int from, int to, int n) {
  for (int k = std::max(from, 0); k < std::min(to, n); ++k) v[k] = 0.0;
}

// Signed velocity slope of the largest magnitude over windows of 0.2 .. 0.5 s (a third of the
// braking phase) starting anywhere in [b, s); 0 when no window has a slope. A degenerate
// window repeats the slope before it. The window sums slide along the phase, with times
// taken from t[b] so that they stay small.
double BrakeRunDeceleration(const double* v, const double* t, int n, int b, int s, double dt) {
  const double seconds = std::clamp((t[s] - t[b]) / 3.0, 0.2, 0.5);
  int window = static_cast<int>(seconds / dt);
  if (s + window >= n) window = n - s - 1;
  if (window < 1 || s <= b) return 0.0;
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  auto add = [&](int k, double sign) {
    const double x = t[k] - t[b];
    sx += sign * x;
    sy += sign * v[k];
    sxx += sign * x * x;
    sxy += sign * x * v[k];
  };
  for (int k = b; k < b + window; ++k) add(k, 1.0);
  double best = 0.0;
  double slope = 0.0;
  for (int p = b; p < s; ++p) {
    if (p > b) {
      add(p - 1, -1.0);
      add(p + window - 1, 1.0);
    }
    const double det = window * sxx - sx * sx;
    if (std::fabs(det) >= 1e-6) slope = (window * sxy - sx * sy) / det;
    if (std::fabs(slope) > std::fabs(best)) best = slope;
  }
  return best;
}

}  // namespace

bool CNadrEval::AnalyseBrakeRun(const double* a0, double* a7, double* a6, double* v12, double* d13,
                                const double* t9, const double* j8, int n, NADRBRAKERESULT& result, double dt,
                                NADRNUMBER massCar, NADRNUMBER massCW, double massTie, NADRNUMBER ratedMass,
                                double massAux, NADRNUMBER speedRated, double loadFactor, double ratio) {
  result.valid = false;
  result.runCount = 0;
  result.brakeForce.assign(kNadrMaxRuns, 0.0);
  if (n < 200 || !(dt > 0.0)) return false;
  std::vector<double> w1, w2;
  try {
    w1.resize(static_cast<std::size_t>(n));
    w2.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  double* W1 = w1.data();
  double* W2 = w2.data();

  // Velocity without drift, ending at rest; W2 keeps it unsmoothed.
  if (!RemoveIntegrationDrift(a7, W1, v12, t9, n, dt)) return false;
  ZeroStandstill(W1, W2, j8, n, dt);
  BrakeRunEndAtRest(W2, v12, n);
  BrakeRunIntegrate(W2, v12, n, dt);
  std::copy(v12, v12 + n, W2);
  if (!SmoothVelocity(v12, t9, n, W1, dt)) return false;
  std::copy(W1, W1 + n, v12);

  NADRRUNRECORDS records{};
  int lastRun = -1;
  if (SegmentRuns(t9, a0, a7, W2, v12, &lastRun, records, n, result, dt) != 0) return false;
  const int runs = lastRun + 1;

  // Velocity integrated run by run from the low-passed acceleration, each run ending at rest.
  BrakeRunEndAtRest(a6, W1, n);
  std::fill(v12, v12 + n, 0.0);
  const int second = NadrSamplesIn(1.0, dt);
  for (int j = 0; j < runs; ++j) {
    NADRRUNRECORD& rec = records[j];
    const int from = std::max(rec[1] > second ? rec[1] - second : 0, rec[0]);
    rec[1] = from;
    const int length = rec[4] - from;
    if (length < 1 || from < 0 || rec[4] > n || rec[4] - 4 < from) return false;
    v12[from] = 0.0;
    for (int k = 1; k < length; ++k) v12[from + k] = v12[from + k - 1] + a6[from + k];
    const double end = (v12[rec[4] - 4] + v12[rec[4] - 3] + v12[rec[4] - 2]) / 3.0;
    for (int k = 0; k < length; ++k) v12[from + k] -= end * k / length;
  }
  for (int k = 0; k < n; ++k) v12[k] *= dt;

  // Braking phase [b, s) of each run: from the last sample above 95 % of the peak speed to
  // the first below 5 %.
  std::array<int, kNadrMaxRuns> brakeStart{};
  std::array<int, kNadrMaxRuns> stop{};
  for (int j = 0; j < runs; ++j) {
    const NADRRUNRECORD& rec = records[j];
    const int end = std::min(rec[5], n);
    int peakAt = 0;
    for (int k = std::max(rec[0], 0); k < end; ++k)
      if (std::fabs(v12[k]) > std::fabs(v12[peakAt])) peakAt = k;
    result.peakSpeed[j] = v12[peakAt];
    const double peak = std::fabs(v12[peakAt]);
    int b = rec[3];
    for (int k = std::min(rec[5], n - 1); k > rec[1]; --k)
      if (std::fabs(v12[k]) > 0.95 * peak) {
        b = k + 1;
        break;
      }
    int s = rec[4];
    for (int k = b; k < end; ++k)
      if (std::fabs(v12[k]) < 0.05 * peak) {
        s = k;
        break;
      }
    brakeStart[j] = std::clamp(b, 0, n - 1);
    stop[j] = std::clamp(s, brakeStart[j], n - 1);
  }
  // After each run the car rests up to the next run's quiet window, after the last to the end.
  auto zeroAfterRuns = [&]() {
    for (int j = 0; j < runs; ++j) BrakeRunZero(v12, records[j][4], j + 1 < runs ? records[j + 1][1] : n, n);
  };
  for (int j = 0; j < runs; ++j)
    result.deceleration[j] = BrakeRunDeceleration(v12, t9, n, brakeStart[j], stop[j], dt);
  zeroAfterRuns();
  BrakeRunIntegrate(v12, d13, n, dt);

  // The moving masses need car and counterweight, the test load the rated load besides: a
  // figure from a mass never entered is not a number.
  const bool masses = massCar && massCW;
  const bool testLoad = masses && ratedMass;
  const double movingMass = masses ? *massCar + massAux + *massCW + massTie : kBrakeRunNaN;
  const double unbalance = masses ? *massCar + massAux - *massCW : kBrakeRunNaN;
  const double testMass = testLoad ? loadFactor * *ratedMass + *massCar - *massCW : kBrakeRunNaN;
  const double testMoving = testLoad ? loadFactor * *ratedMass + *massCar + *massCW + massTie : kBrakeRunNaN;
  std::array<bool, kNadrMaxRuns> braked{};
  for (int j = 0; j < runs; ++j) {
    const int b = brakeStart[j];
    const int s = stop[j];
    result.brakeStartTime[j] = t9[b];
    result.stopTime[j] = t9[s];
    const double a = result.deceleration[j];
    // A braking phase too short to measure, or one without a slope, measures nothing.
    braked[j] = t9[s] - t9[b] >= 0.01 && a != 0.0;
    if (!braked[j]) {
      result.deceleration[j] = result.brakeStartSpeed[j] = result.brakeForce[j] = 0.0;
      result.stoppingDistance[j] = result.deceleration125[j] = result.stoppingDistance125[j] = 0.0;
      continue;
    }
    const double vb = v12[std::max(b - static_cast<int>(0.1 / dt), std::max(records[j][0], 0))];
    result.brakeStartSpeed[j] = vb;
    result.stoppingDistance[j] = std::fabs(0.5 * vb * vb / a);
    const double force = movingMass * a + unbalance * kBrakeRunG;
    result.brakeForce[j] = force;
    const double holding = vb > 0.0 ? -force : force;
    const double decel125 = (holding - testMass * kBrakeRunG) / testMoving;
    result.deceleration125[j] = decel125;
    // Without a positive deceleration the car would not stop: there is no distance.
    result.stoppingDistance125[j] =
        speedRated && decel125 > 0.0 ? 0.5 * *speedRated * *speedRated / decel125 : kBrakeRunNaN;
  }

  // Second pass over the velocity as now zeroed; the forces keep the first pass's value.
  for (int j = 0; j < runs; ++j)
    if (braked[j]) result.deceleration[j] = BrakeRunDeceleration(v12, t9, n, brakeStart[j], stop[j], dt);
  for (int j = 0; j < runs; ++j) BrakeRunZero(v12, records[j][0], records[j][1], n);
  zeroAfterRuns();
  BrakeRunIntegrate(v12, d13, n, dt);

  result.runCount = runs;
  if (result.brakeStartSpeed[0] < 0.0 || ratio == 0.0 || !braked[0]) return true;
  result.valid = true;
  result.staticForceEmpty = std::fabs(unbalance) * kBrakeRunG / ratio;
  result.staticForceRated = testLoad ? std::fabs(*massCar + *ratedMass - *massCW) * kBrakeRunG / ratio : kBrakeRunNaN;
  const bool holds = result.deceleration125[0] >= 0.0;
  verdictA17 = holds && 1.15 * std::fabs(result.brakeForce[0]) > result.staticForceRated;
  verdictEN81 = holds;
  verdictSS550 = holds;
  return true;
}
