/*
 * Numeric routines for sampled motion signals: a line fit, the removal of integration drift from
 * an acceleration, the zeroing of standstills and the smoothing of a velocity. They work on rows
 * supplied by the caller and share the conversion from seconds to samples; the smoothing is built
 * on the line fit.
 */
#include "nadr/eval/NadrBrakeKernels.h"

#include <cmath>
#include <vector>

#include "evaluation/SignalStatistics.h"
#include "nadr/eval/NadrSignalHelpers.h"

namespace {
constexpr int kDriftFitPoints = 200;
constexpr double kDriftQuietLimit = 0.05;   // m/s², acceleration counted as drift
constexpr double kStandstillLimit = 0.02;  // m/s³ and m/s², standstill
}  // namespace

int NadrSamplesIn(double seconds, double dt) noexcept { return static_cast<int>(seconds / dt + 1e-9); }

bool NadrLineFit(const double* y, const double* x, int count, double& slope, double& intercept) noexcept {
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (int k = 0; k < count; ++k) {
    sx += x[k];
    sy += y[k];
    sxx += x[k] * x[k];
    sxy += x[k] * y[k];
  }
  // Zero when all x are equal or there are fewer than two points; slope and intercept then stay
  // unwritten.
  const double det = count * sxx - sx * sx;
  if (std::fabs(det) < 1e-6) return false;
  slope = (count * sxy - sx * sy) / det;
  intercept = (sy - slope * sx) / count;
  return true;
}

bool RemoveIntegrationDrift(const double* a, double* output, double* velocity, const double* t, int n, double dt) {
  if (n < kDriftFitPoints) return false;
  CumulativeSum(a, velocity, n, 0.0, 0.0);
  for (int k = 0; k < n; ++k) velocity[k] *= dt;

  std::vector<double> quiet(static_cast<std::size_t>(n));
  std::vector<double> drift(static_cast<std::size_t>(n));
  // Louder samples count as zero, so that real motion does not enter the drift sum.
  for (int k = 0; k < n; ++k) quiet[k] = std::fabs(a[k]) <= kDriftQuietLimit ? a[k] : 0.0;
  CumulativeSum(quiet.data(), drift.data(), n, 0.0, 0.0);

  const double duration = t[n - 1];
  if (!(duration > 0.0)) return false;
  // At least 1 thanks to the length check above, and 199 * step stays below n.
  const int step = n / kDriftFitPoints;
  double x[kDriftFitPoints];
  double y[kDriftFitPoints];
  for (int p = 0; p < kDriftFitPoints; ++p) {
    x[p] = t[p * step] / duration;
    y[p] = dt * drift[static_cast<std::size_t>(p * step)];
  }
  if (y[kDriftFitPoints - 1] == 0.0) return false;
  const double scale = velocity[n - 10] / y[kDriftFitPoints - 1];
  double coef[3];
  if (FitQuadratic(x, y, kDriftFitPoints, coef) < 0) return false;
  // Subtracts the time derivative of the fitted drift velocity, scaled to match the velocity near
  // the end; the divisions by duration undo the scaling of x.
  for (int k = 0; k < n; ++k)
    output[k] = a[k] - scale * (coef[1] / duration + 2.0 * coef[2] * t[k] / (duration * duration));
  return true;
}

bool ZeroStandstill(const double* c, double* output, const double* jerk, int n, double dt) {
  for (int k = 0; k < n; ++k) output[k] = c[k];
  const int second = NadrSamplesIn(1.0, dt);
  int k = 0;
  while (k < n) {
    if (std::fabs(jerk[k]) < kStandstillLimit && std::fabs(c[k]) < kStandstillLimit) {
      int end = k;
      while (end < n && std::fabs(jerk[end]) < kStandstillLimit) ++end;
      // The run is extended by jerk alone and must exceed one second: with dt 0.01, 100 samples
      // stay and 101 are zeroed.
      if (end - k > second)
        for (int m = k; m < end; ++m) output[m] = 0.0;
      k = end;
    } else {
      ++k;
    }
  }
  return true;
}

bool SmoothVelocity(const double* velocity, const double* t, int n, double* output, double dt) {
  for (int k = 0; k < n; ++k) output[k] = 0.0;
  const int window = NadrSamplesIn(1.0, dt);
  const int half = window / 2;
  const int quarter = window / 4;
  // A step of zero would keep the loop below from advancing.
  if (quarter < 1) return false;
  for (int b = half + 1; b < n - half - 1; b += quarter) {
    double slope = 0.0, intercept = 0.0;
    if (!NadrLineFit(velocity + b - half, t + b - half, window, slope, intercept)) return false;
    const double value = slope * t[b] + intercept;
    // With dt 0.01 the fits are centred on 51, 76, 101 and so on, each value filling its block up
    // to the next centre; samples 0 to 50 stay zero.
    for (int k = b; k <= b + quarter && k < n; ++k) output[k] = value;
  }
  return true;
}
