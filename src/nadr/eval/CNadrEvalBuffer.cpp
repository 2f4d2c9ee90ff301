// The buffer test: the car runs onto its buffer. The run gives the speed before the impact,
// the mean retardation over the buffer stroke and the longest stretch of the filtered
// acceleration at or above 2.5 g.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrSignalHelpers.h"

namespace {

constexpr double kBufferGravity = 9.80665;
constexpr double kBufferPeakLevel = 2.5 * kBufferGravity;  // m/s²
constexpr double kBufferImpactLevel = 7.0;                  // m/s², filtered acceleration
constexpr double kBufferImpactStartLevel = 5.0;
constexpr double kBufferMaxRetardation = kBufferGravity;    // m/s², inclusive
constexpr double kBufferMaxPeakDuration = 0.04;             // s, inclusive

// trunc(seconds / dt) samples; 0 when that is no positive int.
int BufferSamples(double seconds, double dt) {
  const double samples = seconds / dt;
  return samples >= 1.0 && samples < INT_MAX ? static_cast<int>(samples) : 0;
}

double BufferMean(const double* row, int from, int count) {
  double sum = 0.0;
  for (int i = from; i < from + count; ++i) sum += row[i];
  return sum / count;
}

// The stretch at or above 2.5 g around `peak`: the nearest samples below the level on
// either side (searched down to low + 1 and below `end`), `before` / `after` when there is
// none.
struct BUFFERSTRETCH {
  int first;
  int last;
};
BUFFERSTRETCH BufferStretchAround(const double* F, int peak, int low, int end, int before, int after) {
  BUFFERSTRETCH stretch{before, after};
  for (int j = peak - 1; j >= low + 1; --j)
    if (F[j] < kBufferPeakLevel) {
      stretch.first = j;
      break;
    }
  for (int j = peak + 1; j < end; ++j)
    if (F[j] < kBufferPeakLevel) {
      stretch.last = j;
      break;
    }
  return stretch;
}

}  // namespace

bool CNadrEval::EvaluateBuffer() {
  if (!PrepareRunRows()) return false;
  return AnalyseBufferRun(Row(0), Row(7), Row(6), Row(12), Row(13), Row(9), Row(8), channels.rowCount[0], buffer,
                          channels.rowInterval[0]);
}

bool CNadrEval::AnalyseBufferRun(double* a, double* L, double* F, double* v, double* x, const double* t, double* j8,
                                 int n, NADRBUFFERRESULT& result, double dt) {
  result.valid = false;
  result.meanRetardation = 0.0;
  if (n < 1) return false;
  std::vector<double> V;
  try {
    V.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }

  // Rows 7 and 8 again, over 0.1 s.
  if (!SlidingLineFit(F, t, n, j8, L, 0.1, dt)) return false;

  // Impact: the first filtered sample above 7 m/s².
  const int c = static_cast<int>(std::find_if(F, F + n, [](double y) { return y > kBufferImpactLevel; }) - F);
  if (c >= n || c == 0) return false;

  // Impact start: where the filtered acceleration passed 5 m/s² after the line value was
  // last below 0.5 m/s², within half a second before the impact.
  int s0 = c;
  const int back = BufferSamples(0.5, dt);
  for (int k = 0; k > -back && c + k >= 0; --k) {
    if (L[c + k] >= 0.5) continue;
    if (k < 0)
      for (int j = c + k; j < c; ++j)
        if (F[j] > kBufferImpactStartLevel) {
          if (j > 0) s0 = j;
          break;
        }
    break;
  }

  const int e = static_cast<int>(std::min<long long>(n, static_cast<long long>(s0) + BufferSamples(5.0, dt)));
  CumulativeSum(a, V.data(), e, 0.0, 0.0);
  for (int i = 0; i < e; ++i) V[static_cast<std::size_t>(i)] *= dt;

  // Speed before the impact: the mean velocity over the 10 ms before it.
  const int f = BufferSamples(0.01, dt);
  if (f < 1 || s0 - f - 1 < 0) return false;
  const double vi = BufferMean(V.data(), s0 - f - 1, f);
  bool started = false;
  for (int k = s0; k >= 1 && !started; --k) started = V[static_cast<std::size_t>(k)] > 0.2 * vi;
  if (!started) return false;

  // Start of the descent: the strongest negative line value at least 0.1 s before the
  // impact, then back to where the line was still level.
  int i0 = -1;
  double strongest = 0.0;
  for (int i = s0 - BufferSamples(0.1, dt); i >= 2; --i)
    if (L[i] < strongest) {
      strongest = L[i];
      i0 = i;
    }
  int descent = 0;
  for (int i = i0; i >= 2; --i)
    if (std::fabs(L[i]) < 0.05) {
      descent = i;
      break;
    }
  const int m = std::max(0, descent - BufferSamples(0.3, dt));

  // The car must have stopped at the end of the window.
  if (std::fabs(BufferMean(V.data(), e - f - 1, f)) > 5.0) return false;

  // Velocity balance: what the stroke takes away must match what the descent gave, within
  // the sensor's tolerance; the stroke is rescaled to it.
  double before = 0.0;
  for (int i = m; i < s0; ++i) before += a[i];
  double after = 0.0;
  for (int i = s0; i < e; ++i) after += a[i];
  const double w = -(before * dt) / (after * dt);
  if (!std::isfinite(w) || w > 1.26 || w < 0.75) return false;
  for (int i = s0; i < e; ++i) {
    a[i] *= w;
    F[i] *= w;
    L[i] *= w;
  }
  std::fill(a, a + m, 0.0);

  CumulativeSum(a, v, e, 0.0, 0.0);
  for (int i = 0; i < e; ++i) v[i] *= dt;
  CumulativeSum(v, x, e, 0.0, 0.0);
  for (int i = 0; i < e; ++i) x[i] *= dt;

  // End of the stroke: the car nearly stopped while still braked.
  int G = e;
  for (int j = s0; j < e; ++j)
    if (v[j] > 0.05 * vi && F[j] >= 0.5) {
      G = j;
      break;
    }
  double S = 0.0;
  for (int j = s0; j <= std::min(G, e - 1); ++j) S += a[j];
  const int end = G < n ? G : n - 1;
  // A stroke that ends where it starts has no mean: no result.
  if (end <= s0) return false;
  const double meanRetardation = S / (end - s0);

  // The highest peak and its stretch at or above 2.5 g.
  const auto highest = [&](auto counts) {
    int at = 0;
    double top = 0.0;
    for (int j = s0; j < end; ++j)
      if (counts(j) && F[j] > top) {
        top = F[j];
        at = j;
      }
    return std::pair{top, at};
  };
  const auto [N1, M] = highest([](int) { return true; });
  double Z1 = 0.0;
  BUFFERSTRETCH first{M, M};
  if (N1 > kBufferPeakLevel) {
    first = BufferStretchAround(F, M, s0, end, M, M);
    Z1 = (first.last - first.first) * dt;
  }
  // The second peak, at least 10 ms away from the first stretch.
  const auto [N2, R] = highest([&](int j) { return j <= first.first - f || j >= first.last + f; });
  double Z2 = 0.0;
  if (N2 > kBufferPeakLevel) {
    const BUFFERSTRETCH second = BufferStretchAround(F, R, s0, end, first.first, first.last);
    Z2 = (second.last - second.first) * dt;
  }

  result.meanRetardation = meanRetardation;
  result.impactSpeed = vi;
  result.peakDuration = std::max(Z1, Z2);
  result.valid = true;
  SetAllVerdicts(result.meanRetardation <= kBufferMaxRetardation && result.peakDuration <= kBufferMaxPeakDuration);
  return true;
}
