/*
 * Numeric helpers that work on the caller's arrays and keep no state between calls. Ranking by
 * magnitude, running sums and the quadratic fit are computed here. The peak-to-peak, deviation and
 * regression functions only reorder their arguments and forward them to the shared evaluation
 * functions, so a changed parameter order there must be followed here.
 */
#include "rideanalyser/RideMonStatistics.h"

#include <algorithm>
#include <cmath>

#include "evaluation/Lu3x3.h"
#include "evaluation/SignalStatistics.h"
#include "evaluation/TravelStatistics.h"

void RideMonPartialSort(double* values, int n, int k) {
  if (values == nullptr || n < 2) return;
  // With n = 5 and k = 3 two passes run and settle positions 4 and 3. A negative k gives the full
  // sort, and a k of n or more still gives one pass.
  const int passes = n - std::min(n - 1, std::max(k, 0));
  for (int pass = 0; pass < passes; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < n - pass; ++i) {
      if (std::fabs(values[i]) > std::fabs(values[i + 1])) {
        std::swap(values[i], values[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

void RideMonPercentile(const double* values, int n, double& percentile, double& peak, double* work) {
  if (values == nullptr || work == nullptr || n <= 2) {
    percentile = 0.0;
    return;
  }
  // Zero-based rank: n = 50 gives trunc(47.5) − 1 = 46. The smallest n allowed here, 3, gives 1,
  // so k stays inside the array.
  const int k = static_cast<int>(0.95 * n) - 1;
  // The magnitude at rank k, then the signed value a stable order puts there: among the
  // values of that magnitude, the one whose turn (in input order) is rank k.
  for (int i = 0; i < n; ++i) work[i] = std::fabs(values[i]);
  std::nth_element(work, work + k, work + n);
  const double magnitude = work[k];
  int below = 0;
  for (int i = 0; i < n; ++i)
    if (std::fabs(values[i]) < magnitude) ++below;
  // For 1, −2, 2 the rank k is 1, the magnitude 2 and one value lies below it, so turn is 0 and
  // the first match, −2, is taken; the peak below is then 2.
  int turn = k - below;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(values[i]) == magnitude && turn-- == 0) {
      percentile = values[i];
      break;
    }
  }
  // The last rank: the last of the values of largest magnitude.
  int last = 0;
  for (int i = 1; i < n; ++i)
    if (std::fabs(values[i]) >= std::fabs(values[last])) last = i;
  peak = values[last];
}

void RideMonPeakToPeak(const double* s, int n, double threshold, double* cycles, int& cycleCount,
                       double& maxPeakToPeak, int& minIndex, int& maxIndex, double& maxAbs,
                       int& maxAbsIndex) {
  PeakToPeakAnalysis(s, n, maxAbsIndex, maxAbs, cycles, cycleCount, maxPeakToPeak, minIndex, maxIndex,
                     threshold);
}

int RideMonMovingDeviation(const double* x, const double* y, const double* z, int n, double* output,
                           int axesCode, double window, double samplePeriod) {
  // Code 0 has a function of its own; unknown codes are folded into 2 so that RunningRms sees only
  // 1 to 4.
  switch (axesCode) {
    case 0: return RunningIsoRms(x, y, z, n, output, 0, window, samplePeriod);
    case 1:
    case 3:
    case 4: return RunningRms(x, y, z, n, output, axesCode, window, samplePeriod);
    default: return RunningRms(x, y, z, n, output, 2, window, samplePeriod);
  }
}

int RideMonRegressionSlope(int n, double* output, double samplePeriod, double window,
                           const double* signal, const double* time) {
  return MovingSlope(signal, time, n, output, samplePeriod, window);
}

int RideMonRegressionLine(int n, double* output, double samplePeriod, const double* signal,
                          const double* time) {
  return MovingLineFit(signal, time, n, output, samplePeriod);
}

void RideMonCumulativeSum(const double* input, double* output, double initial, int n) {
  if (input == nullptr || output == nullptr || n <= 0) return;
  output[0] = initial;
  // Each input[i] is read before output[i] is written, which is what permits one array for both.
  // Input 5, 1, 2 with initial 10 gives 10, 11, 13.
  for (int i = 1; i < n; ++i) output[i] = output[i - 1] + input[i];
}

bool RideMonFitQuadratic(const double* tau, const double* y, int count, double coef[3]) {
  double power[5] = {};  // Σ τ^0 .. Σ τ^4
  coef[0] = coef[1] = coef[2] = 0.0;
  for (int m = 0; m < count; ++m) {
    const double t = tau[m];
    double p = 1.0;
    for (int e = 0; e < 5; ++e) {
      power[e] += p;
      if (e < 3) coef[e] += y[m] * p;
      p *= t;
    }
  }
  double a[3][3];
  // Entry (r, c) of the normal equations is Σ τ^(r+c), so five sums fill all nine entries: τ = 0,
  // 1, 2 gives the rows 3 3 5, 3 5 9 and 5 9 17. Fewer than three distinct τ make the matrix
  // singular.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = power[r + c];
  int pivots[3];
  if (LuFactor3x3(a, pivots)) return false;
  // coef goes in as the right-hand side and comes back as the solution.
  LuSolve3x3(a, coef, pivots);
  return true;
}
