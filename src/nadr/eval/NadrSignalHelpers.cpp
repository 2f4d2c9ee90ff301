/*
 * Smooths, fits, filters and sums sampled signals for the evaluation. The functions don't call
 * each other, except that sum and mean share one running window. Smoothing and filtering first
 * copy the input to the output, so samples without a full window keep their raw value, whereas the
 * line fit starts from zeros.
 */
#include "nadr/eval/NadrSignalHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "evaluation/FirFilter.h"

namespace {

// The moving sums of MovingSum, each divided by `divisor` before it is stored.
void MovingWindow(const double* source, double* target, int n, int window, double divisor) {
  if (n < 1) return;
  std::copy(source, source + n, target);
  if (window < 1 || window >= n) return;
  // With n = 10 and window 4 the shift is 2, so sums land on target[2] to target[7].
  const int shift = window - window / 2;
  double sum = 0.0;
  for (int j = 0; j < window; ++j) sum += source[j];
  for (int i = 0; i + window < n; ++i) {
    // Updating the sum keeps the cost independent of the window, but a NaN in the source stays in
    // every later sum.
    if (i > 0) sum = sum - source[i - 1] + source[i + window - 1];
    target[i + shift] = sum / divisor;
  }
}

}  // namespace

void MovingSum(const double* source, double* target, int n, int window) {
  MovingWindow(source, target, n, window, 1.0);
}

int MovingMean(const double* source, double* target, int n, int window) {
  MovingWindow(source, target, n, window, static_cast<double>(window));
  return 0;
}

bool SlidingLineFit(const double* y, const double* x, int n, double* slope, double* value, double window, double dt) {
  if (n < 1) return true;
  std::fill(slope, slope + n, 0.0);
  std::fill(value, value + n, 0.0);
  const double samples = window / dt;
  // Checked before the cast to int; the negated form also rejects NaN, and dt = 0 fails as
  // infinity or NaN.
  if (!(samples >= 1.0 && samples < INT_MAX)) return false;
  const int w = static_cast<int>(samples);
  const int h = w / 2;
  const int step = std::max(1, w / 40);
  for (int c = h + 1; c < n - h - 1; c += step) {
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    for (int j = c - h; j < c - h + w; ++j) {
      sx += x[j];
      sxx += x[j] * x[j];
      sy += y[j];
      sxy += x[j] * y[j];
    }
    const double d = w * sxx - sx * sx;
    if (std::fabs(d) < 1e-6) return false;
    // Intercept and slope from the normal equations.
    const double b = (sxx * sy - sxy * sx) / d;
    const double a = (w * sxy - sx * sy) / d;
    const double v = a * x[c] + b;
    // The block reaches the next centre, whose own fit then overwrites that entry; only the last
    // block keeps it.
    const int last = std::min(c + step, n - 1);
    for (int k = c; k <= last; ++k) {
      slope[k] = a;
      value[k] = v;
    }
  }
  return true;
}

void ApplyFir(const double* input, double* output, int n, const double* coefficients, int taps) {
  if (n < 1) return;
  std::copy(input, input + n, output);
  if (taps >= 1 && n > taps) ApplyFirCoefficients(input, output, n, coefficients, taps);
}

void CumulativeSum(const double* input, double* output, int n, double offset, double start) {
  if (n < 1) return;
  output[0] = start;
  // input[0] is never added: input 5, 3, 4 with offset 1 and start 0 gives 0, 2, 5.
  for (int i = 1; i < n; ++i) output[i] = output[i - 1] + input[i] - offset;
}

double PercentDifference(double a, double b, double c) noexcept { return c == 0.0 ? 0.0 : (b - a) / c * 100.0; }
