#include "evaluation/SignalStatistics.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include <emmintrin.h>
#include <immintrin.h>

#include "evaluation/CSlidingSums.h"
#include "evaluation/CpuFeatures.h"
#include "evaluation/Lu3x3.h"
#include "evaluation/MovingRegression.h"
#include "evaluation/QuotientsAvx512.h"

namespace {

// trunc(window / dt) as a sample count (clamped to the int range); -1 when the sample
// period is not finite and positive or the window is negative or not finite.
long WindowSamples(double dWindow, double dt) {
  if (!std::isfinite(dt) || !(dt > 0.0) || !std::isfinite(dWindow) || !(dWindow >= 0.0))
    return -1;
  const double n = std::trunc(dWindow / dt);
  return n >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<long>(n);
}

// trunc(value) as an index, clamped to [lo, hi].
long ClampedIndex(double value, long lo, long hi) {
  if (!(value > static_cast<double>(lo))) return lo;
  if (value >= static_cast<double>(hi)) return hi;
  return static_cast<long>(value);
}

// Sets out[0..h] and out[count − 1 − h .. count − 1] to 0, within the array.
void ZeroEdges(double* pOut, long count, long h) {
  for (long i = 0; i <= std::min(h, count - 1); ++i) pOut[i] = 0.0;
  for (long i = std::max(0L, count - 1 - h); i < count; ++i) pOut[i] = 0.0;
}

// The deviations of the visit below for three axes, whose sums sit in rows of eight, eight
// windows at a time: the rows of eight windows are transposed into one vector per sum, and
// every lane computes what the two-lane form computes, the quotients as the division gives them.
// Answers how many windows it took (a multiple of 8).
[[gnu::target("avx512f")]] long DeviationsOfThreeAxesAvx512(const double* sums, long windows,
                                                            const std::array<const double*, 3>& newest,
                                                            const std::array<double, 3>& ref, bool centred,
                                                            double twoH, double windowLength,
                                                            double (*devs)[kSlideBlock]) {
  const __m512d divisor = _mm512_set1_pd(twoH), reciprocal = _mm512_set1_pd(1.0 / twoH);
  const __m512d two = _mm512_set1_pd(2.0), length = _mm512_set1_pd(windowLength);
  long c = 0;
  for (; c + 8 <= windows; c += 8) {
    const double* rows = sums + c * 8;
    __m512d r[8];
    for (int k = 0; k < 8; ++k) r[k] = _mm512_loadu_pd(rows + 8 * k);
    // Sum k of window c + l into lane l of column k (columns 0 .. 5: S1, S2 of X, Y, Z).
    __m512d even[4], odd[4];
    for (int k = 0; k < 4; ++k) {
      even[k] = _mm512_unpacklo_pd(r[2 * k], r[2 * k + 1]);
      odd[k] = _mm512_unpackhi_pd(r[2 * k], r[2 * k + 1]);
    }
    const __m512d e04 = _mm512_shuffle_f64x2(even[0], even[1], 0x88), e15 = _mm512_shuffle_f64x2(even[2], even[3], 0x88);
    const __m512d e26 = _mm512_shuffle_f64x2(even[0], even[1], 0xDD), e37 = _mm512_shuffle_f64x2(even[2], even[3], 0xDD);
    const __m512d o04 = _mm512_shuffle_f64x2(odd[0], odd[1], 0x88), o15 = _mm512_shuffle_f64x2(odd[2], odd[3], 0x88);
    const __m512d o26 = _mm512_shuffle_f64x2(odd[0], odd[1], 0xDD), o37 = _mm512_shuffle_f64x2(odd[2], odd[3], 0xDD);
    const __m512d columns[6] = {_mm512_shuffle_f64x2(e04, e15, 0x88), _mm512_shuffle_f64x2(o04, o15, 0x88),
                                _mm512_shuffle_f64x2(e26, e37, 0x88), _mm512_shuffle_f64x2(o26, o37, 0x88),
                                _mm512_shuffle_f64x2(e04, e15, 0xDD), _mm512_shuffle_f64x2(o04, o15, 0xDD)};
    for (int a = 0; a < 3; ++a) {
      const __m512d s1 = columns[2 * a], s2 = columns[2 * a + 1];
      __m512d dev = s2;
      if (centred) {
        const __m512d d = _mm512_sub_pd(_mm512_loadu_pd(newest[a] + c), _mm512_set1_pd(ref[a]));
        const __m512d m = QuotientsAvx512(_mm512_sub_pd(s1, d), divisor, reciprocal);
        dev = _mm512_add_pd(_mm512_sub_pd(s2, _mm512_mul_pd(_mm512_mul_pd(two, m), s1)),
                            _mm512_mul_pd(_mm512_mul_pd(length, m), m));
      }
      _mm512_storeu_pd(devs[a] + c, _mm512_max_pd(_mm512_setzero_pd(), dev));
    }
  }
  return c;
}

// The terms of the walk below for three axes, eight samples at a time: d = v − c and d² of
// each axis in a vector, transposed into the samples' rows of eight (the padding written 0).
// Answers how many samples it took (a multiple of 8).
[[gnu::target("avx512f")]] long TermsOfThreeAxesAvx512(double* rows, const std::array<const double*, 3>& axes,
                                                       long j, long samples, const std::array<double, 3>& ref) {
  const __m512d zero = _mm512_setzero_pd();
  long i = 0;
  for (; i + 8 <= samples; i += 8) {
    __m512d low[4], high[4];
    for (int a = 0; a < 3; ++a) {
      const __m512d d = _mm512_sub_pd(_mm512_loadu_pd(axes[a] + j + i), _mm512_set1_pd(ref[a]));
      const __m512d squares = _mm512_mul_pd(d, d);
      low[a] = _mm512_unpacklo_pd(d, squares);  // the terms of samples 0, 2, 4, 6
      high[a] = _mm512_unpackhi_pd(d, squares);  // of samples 1, 3, 5, 7
    }
    low[3] = high[3] = zero;
    double* row = rows + i * 8;
    for (int odd = 0; odd < 2; ++odd) {
      const __m512d* t = odd != 0 ? high : low;
      const __m512d p01 = _mm512_shuffle_f64x2(t[0], t[1], 0x44), q01 = _mm512_shuffle_f64x2(t[2], t[3], 0x44);
      const __m512d p23 = _mm512_shuffle_f64x2(t[0], t[1], 0xEE), q23 = _mm512_shuffle_f64x2(t[2], t[3], 0xEE);
      _mm512_storeu_pd(row + (0 + odd) * 8, _mm512_shuffle_f64x2(p01, q01, 0x88));
      _mm512_storeu_pd(row + (2 + odd) * 8, _mm512_shuffle_f64x2(p01, q01, 0xDD));
      _mm512_storeu_pd(row + (4 + odd) * 8, _mm512_shuffle_f64x2(p23, q23, 0x88));
      _mm512_storeu_pd(row + (6 + odd) * 8, _mm512_shuffle_f64x2(p23, q23, 0xDD));
    }
  }
  return i;
}

// RootsOfSums below eight windows at a time; answers how many it took (a multiple of 8).
template <std::size_t N>
[[gnu::target("avx512f")]] long RootsOfSumsAvx512(const std::array<const double*, N>& devs, long count, double length,
                                                  double* out) {
  const __m512d divisor = _mm512_set1_pd(length), reciprocal = _mm512_set1_pd(1.0 / length);
  long c = 0;
  for (; c + 8 <= count; c += 8) {
    __m512d total = _mm512_setzero_pd();
    for (std::size_t a = 0; a < N; ++a) total = _mm512_add_pd(total, _mm512_loadu_pd(devs[a] + c));
    _mm512_storeu_pd(out + c, _mm512_sqrt_pd(QuotientsAvx512(total, divisor, reciprocal)));
  }
  return c;
}

// Centred running deviation of N axes for the centres i = h .. count − h − 2:
//   out[i] = √(Σ_axes Σ_{j=i−h}^{i+h} (v_j − v̄)² / (2h + 1))
// with v̄ the mean of v_{i−h} .. v_{i+h−1} when removeMean and h > 0, else 0.
// Expanded over the window's sums S1 = Σd, S2 = Σd² of d = v − c (c a reference near the
// local mean, renewed as the window slides) and the mean m = (S1 − d_{i+h}) / (2h) of d:
//   Σ(d − m)² = S2 − 2·m·S1 + (2h + 1)·m²
// write(i, count, devs) takes the N axes' Σ(v − v̄)² of the centres i .. i + count − 1
// (devs[a][c] for centre i + c), each raised to at least 0.
template <std::size_t N, class Write>
void SlideDeviations(const std::array<const double*, N>& axes, bool removeMean, long count, long h,
                     Write&& write) {
  const long length = 2 * h + 1;
  const long lastStart = count - 2 * h - 2;
  if (lastStart < 0) return;
  const bool centred = removeMean && h > 0;
  auto anchor = [&](long p) {
    std::array<double, N> ref{};
    for (std::size_t a = 0; a < N; ++a) {
      double s = 0.0;
      if (centred)
        for (long j = p; j < p + length; ++j) s += axes[a][j];
      ref[a] = centred ? s / static_cast<double>(length) : 0.0;
    }
    return ref;
  };
  constexpr std::size_t kWidth = slidingrows::RowWidth(2 * N);
  static const bool avx512 = CpuHasAvx512();
  // The terms d = v − c and d² of each axis, two samples at a time (three axes eight at a time
  // with AVX-512).
  auto fill = [&](double* rows, long j, long samples, const std::array<double, N>& ref) {
    long done = 0;
    if constexpr (kWidth == 8 && N == 3)
      if (avx512) done = TermsOfThreeAxesAvx512(rows, axes, j, samples, ref);
    for (std::size_t a = 0; a < N; ++a) {
      const double* v = axes[a] + j;
      double* row = rows + 2 * a;
      long i = done;
      for (; i + 2 <= samples; i += 2) {
        const __m128d d = _mm_sub_pd(_mm_loadu_pd(v + i), _mm_set1_pd(ref[a]));
        const __m128d squares = _mm_mul_pd(d, d);
        _mm_storeu_pd(row + i * kWidth, _mm_unpacklo_pd(d, squares));
        _mm_storeu_pd(row + (i + 1) * kWidth, _mm_unpackhi_pd(d, squares));
      }
      for (; i < samples; ++i) {
        const double d = v[i] - ref[a];
        row[i * kWidth] = d;
        row[i * kWidth + 1] = d * d;
      }
    }
  };
  auto visit = [&](long p, long windows, const double* sums, const std::array<double, N>& ref) {
    double devs[N][kSlideBlock];
    const double twoH = static_cast<double>(2 * h), windowLength = static_cast<double>(length);
    long done = 0;
    if constexpr (kWidth == 8 && N == 3)
      if (avx512) {
        std::array<const double*, 3> newest;
        for (std::size_t a = 0; a < N; ++a) newest[a] = axes[a] + p + length - 1;
        done = DeviationsOfThreeAxesAvx512(sums, windows, newest, ref, centred, twoH, windowLength, devs);
      }
    for (std::size_t a = 0; a < N; ++a) {
      const double* newest = axes[a] + p + length - 1;
      // Two windows at a time in the lanes of a vector, each lane as the scalar form below
      // (_mm_max_pd(0, dev) is std::max(dev, 0.0), NaN and −0 included).
      long c = done;
      for (; c + 2 <= windows; c += 2) {
        const double* row = sums + c * kWidth + 2 * a;
        const __m128d s1 = _mm_set_pd(row[kWidth], row[0]);
        const __m128d s2 = _mm_set_pd(row[kWidth + 1], row[1]);
        __m128d dev = s2;
        if (centred) {
          const __m128d d = _mm_sub_pd(_mm_loadu_pd(newest + c), _mm_set1_pd(ref[a]));
          const __m128d m = _mm_div_pd(_mm_sub_pd(s1, d), _mm_set1_pd(twoH));
          dev = _mm_add_pd(_mm_sub_pd(s2, _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), m), s1)),
                           _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(windowLength), m), m));
        }
        _mm_storeu_pd(devs[a] + c, _mm_max_pd(_mm_setzero_pd(), dev));
      }
      for (; c < windows; ++c) {
        const double s1 = sums[c * kWidth + 2 * a];
        const double s2 = sums[c * kWidth + 2 * a + 1];
        double dev = s2;
        if (centred) {
          const double m = (s1 - (newest[c] - ref[a])) / twoH;
          dev = s2 - 2.0 * m * s1 + windowLength * m * m;
        }
        devs[a][c] = std::max(dev, 0.0);
      }
    }
    std::array<const double*, N> rows;
    for (std::size_t a = 0; a < N; ++a) rows[a] = devs[a];
    write(p + h, windows, rows);
    return windows;
  };
  SlideWindow<2 * N>(0, lastStart, length, anchor, fill, visit);
}

// out[c] = √((0 + Σ_a devs[a][c]) / (2h + 1)) for c < count, the deviations summed in axis
// order: the square roots and quotients two at a time, each as std::sqrt of one quotient
// gives it (the sums are at least 0, so sqrt has no error case).
template <std::size_t N>
void RootsOfSums(const std::array<const double*, N>& devs, long count, long h, double* out) {
  const double length = static_cast<double>(2 * h + 1);
  const __m128d divisor = _mm_set1_pd(length);
  static const bool avx512 = CpuHasAvx512();
  long c = avx512 ? RootsOfSumsAvx512<N>(devs, count, length, out) : 0;
  for (; c + 2 <= count; c += 2) {
    __m128d total = _mm_setzero_pd();
    for (std::size_t a = 0; a < N; ++a) total = _mm_add_pd(total, _mm_loadu_pd(devs[a] + c));
    _mm_storeu_pd(out + c, _mm_sqrt_pd(_mm_div_pd(total, divisor)));
  }
  for (; c < count; ++c) {
    double total = 0.0;
    for (std::size_t a = 0; a < N; ++a) total += devs[a][c];
    out[c] = std::sqrt(total / length);
  }
}

template <std::size_t N>
void RunningDeviation(const std::array<const double*, N>& axes, bool removeMean, long count,
                      long h, double* pOut) {
  SlideDeviations<N>(axes, removeMean, count, h,
                     [&](long i, long n, const std::array<const double*, N>& devs) {
                       RootsOfSums<N>(devs, n, h, pOut + i);
                     });
}

// Sets to 0 every sample of pOut that MovingRegression over windows of m samples does not
// write when it succeeds (those before and after its centres), so that the output is 0 there as
// after clearing it whole; the centres are written by the walk, or set to 0 where it fails.
void ZeroOutsideCentres(double* pOut, long count, long m) {
  const long h = m / 2;
  const long firstCentre = h + 1, lastCentre = count - h - 2;
  if (lastCentre - h < 1) {  // no window at all
    std::fill(pOut, pOut + count, 0.0);
    return;
  }
  std::fill(pOut, pOut + firstCentre, 0.0);
  std::fill(pOut + lastCentre + 1, pOut + count, 0.0);
}

}  // namespace

int EstimateOffsets(const double* pZ, double& dMeanX, double& dMeanY, double& dMeanZ,
                    double& dStdX, double& dStdY, double& dStdZ, double dCentre, double dWindow,
                    double dt, const double* pX, const double* pY, int count) {
  const long w = WindowSamples(dWindow, dt);
  if (pX == nullptr || pY == nullptr || pZ == nullptr || count <= 0 || w < 0 ||
      !std::isfinite(dCentre))
    return -1;
  // The window m − h .. m + h stays inside the record.
  long h = std::min(w / 2, static_cast<long>(count - 1) / 2);
  long m = ClampedIndex(std::trunc(dCentre / dt), LONG_MIN / 2, count);
  if (m - h < 0) m = h;
  if (m + h > count - 1) m = count - 1 - h;

  const double* axes[3] = {pX, pY, pZ};
  double* means[3] = {&dMeanX, &dMeanY, &dMeanZ};
  double* stds[3] = {&dStdX, &dStdY, &dStdZ};
  for (int a = 0; a < 3; ++a) {
    double mean = 0.0;
    if (h > 0) {
      for (long j = m - h; j < m + h; ++j) mean += axes[a][j];
      mean /= static_cast<double>(2 * h);
    }
    double sum = 0.0;
    for (long j = m - h; j <= m + h; ++j) sum += (axes[a][j] - mean) * (axes[a][j] - mean);
    *means[a] = mean;
    *stds[a] = std::sqrt(sum / static_cast<double>(2 * h + 1));
  }
  return 0;
}

int RemoveOffset(double dThreshold, double* pValues, int count, double dOffset, double dStd) {
  if (pValues == nullptr || count < 0) return -1;
  if (!(dThreshold > dStd)) return -16;
  for (int i = 0; i < count; ++i) pValues[i] -= dOffset;
  return 0;
}

int MovingSlope(const double* pY, const double* pTime, int count, double* pOut, double dt,
                double dWindow) {
  const long m = WindowSamples(dWindow, dt);
  if (pY == nullptr || pTime == nullptr || pOut == nullptr || count < 0 || m < 0) return -1;
  ZeroOutsideCentres(pOut, count, m);
  return MovingRegression(pY, pTime, count, m, true, pOut);
}

int MovingLineFit(const double* pY, const double* pTime, int count, double* pOut, double dt) {
  const long m = WindowSamples(1.0, dt);
  if (pY == nullptr || pTime == nullptr || pOut == nullptr || count < 0 || m < 0) return -1;
  ZeroOutsideCentres(pOut, count, m);
  return MovingRegression(pY, pTime, count, m, false, pOut);
}

int RunningRms(const double* pX, const double* pY, const double* pZ, int count, double* pOut,
               int kind, double dWindow, double dt) {
  const long w = WindowSamples(dWindow, dt);
  if (pOut == nullptr || count < 0 || w < 0 || kind < 1 || kind > 4) return -1;
  if ((kind == 1 && pZ == nullptr) || (kind == 3 && pX == nullptr) ||
      (kind == 4 && pY == nullptr) ||
      (kind == 2 && (pX == nullptr || pY == nullptr || pZ == nullptr)))
    return -1;
  const long h = std::min(static_cast<long>(count), w / 2);
  ZeroEdges(pOut, count, h);
  switch (kind) {
    case 1: RunningDeviation<1>({pZ}, true, count, h, pOut); break;
    case 3: RunningDeviation<1>({pX}, true, count, h, pOut); break;
    case 4: RunningDeviation<1>({pY}, true, count, h, pOut); break;
    default: RunningDeviation<3>({pX, pY, pZ}, true, count, h, pOut); break;
  }
  return 0;
}

int RunningRmsOfAxes(const double* pX, const double* pY, const double* pZ, int count, RUNNINGRMSOUT out,
                     double dWindow, double dt) {
  const long w = WindowSamples(dWindow, dt);
  if (pX == nullptr || pY == nullptr || pZ == nullptr || out.pVector == nullptr || out.pX == nullptr ||
      out.pY == nullptr || out.pZ == nullptr || count < 0 || w < 0)
    return -1;
  const long h = std::min(static_cast<long>(count), w / 2);
  for (double* pOut : {out.pVector, out.pX, out.pY, out.pZ}) ZeroEdges(pOut, count, h);
  // Each axis's sums are kept apart from the others', so its deviation is the one a pass
  // over that axis alone finds.
  SlideDeviations<3>({pX, pY, pZ}, true, count, h, [&](long i, long n, const std::array<const double*, 3>& devs) {
    RootsOfSums<3>(devs, n, h, out.pVector + i);
    RootsOfSums<1>({devs[0]}, n, h, out.pX + i);
    RootsOfSums<1>({devs[1]}, n, h, out.pY + i);
    RootsOfSums<1>({devs[2]}, n, h, out.pZ + i);
  });
  return 0;
}

int RunningIsoRms(const double* pX, const double* pY, const double* pZ, int count, double* pOut,
                  int kind, double dWindow, double dt) {
  const long w = WindowSamples(dWindow, dt);
  if (pOut == nullptr || count < 0 || w < 0) return -1;
  const int digit = std::abs(kind % 10);
  if ((digit == 0 && (pX == nullptr || pY == nullptr)) || (digit == 1 && pZ == nullptr) ||
      (digit > 1 && (pX == nullptr || pY == nullptr || pZ == nullptr)))
    return -1;
  const long h = w / 2;
  ZeroEdges(pOut, count, h);
  if (digit == 0)
    RunningDeviation<2>({pX, pY}, true, count, h, pOut);
  else if (digit == 1)
    RunningDeviation<1>({pZ}, kind != 11, count, h, pOut);
  else
    RunningDeviation<3>({pX, pY, pZ}, kind != 12, count, h, pOut);
  return 0;
}

int MovingAverage(const double* pIn, double* pOut, int count, int nWindow) {
  if (pIn == nullptr || pOut == nullptr || count < 0 || nWindow < 0) return -1;
  const long w = nWindow % 2 == 0 ? static_cast<long>(nWindow) + 1 : nWindow;
  const long half = w / 2;
  if (w > count) {
    std::fill(pOut, pOut + count, 0.0);
    return 0;
  }
  // Running mean of w samples, d = v − c with c a reference near the local mean:
  //   out[p + w div 2] = c + Σ_{j=p}^{p+w−1} d_j / w
  auto anchor = [&](long p) {
    double s = 0.0;
    for (long j = p; j < p + w; ++j) s += pIn[j];
    return s / static_cast<double>(w);
  };
  auto fill = [&](double* rows, long j, long samples, double ref) {
    for (long i = 0; i < samples; ++i) rows[i * slidingrows::RowWidth(1)] = pIn[j + i] - ref;
  };
  auto visit = [&](long p, long windows, const double* sums, double ref) {
    for (long c = 0; c < windows; ++c)
      pOut[p + c + half] = ref + sums[c * slidingrows::RowWidth(1)] / static_cast<double>(w);
    return windows;
  };
  SlideWindow<1>(0, count - w, w, anchor, fill, visit);
  ZeroEdges(pOut, count, half);
  return 0;
}

void HistogramMode(const double* pValues, int count, double& dMin, double& dMax,
                   int nHistogram[kHistogramBins], double& dMode) {
  std::fill(nHistogram, nHistogram + kHistogramBins, 0);
  if (pValues == nullptr || count <= 0) {
    dMin = dMax = dMode = 0.0;
    return;
  }
  dMin = dMax = pValues[0];
  for (int i = 1; i < count; ++i) {
    dMin = std::min(dMin, pValues[i]);
    dMax = std::max(dMax, pValues[i]);
  }
  const double c = (dMax - dMin) / kHistogramBins;
  for (int i = 0; i < count; ++i) {
    int bin = 0;
    if (c > 0.0) {
      const double q = std::trunc((pValues[i] - dMin) / c);
      if (q >= kHistogramBins - 1)
        bin = kHistogramBins - 1;
      else if (q > 0.0)
        bin = static_cast<int>(q);
    }
    ++nHistogram[bin];
  }
  int fullest = 0;
  for (int k = 1; k < kHistogramBins; ++k)
    if (nHistogram[k] > nHistogram[fullest]) fullest = k;
  dMode = dMin + c * fullest;
}

void RemoveShortRuns(double* pFlags, int count, double dt, double dMinimum) {
  const long m = WindowSamples(dMinimum, dt);
  if (pFlags == nullptr || count <= 0 || m < 0) return;
  long i = 0;
  while (i < count) {
    if (!(pFlags[i] > 0.0)) {
      ++i;
      continue;
    }
    const long start = i;
    while (i < count && pFlags[i] > 0.0) ++i;
    if (i < count && i - start < m) std::fill(pFlags + start, pFlags + i, 0.0);
  }
}

int FitQuadratic(const double* pX, const double* pY, int count, double dCoef[3]) {
  // Normal equations of y ≈ c0 + c1·x + c2·x²:
  //   | n    Σx   Σx² | |c0|   | Σy   |
  //   | Σx   Σx²  Σx³ | |c1| = | Σxy  |
  //   | Σx²  Σx³  Σx⁴ | |c2|   | Σx²y |
  double sx[5] = {0, 0, 0, 0, 0};
  double sy[3] = {0, 0, 0};
  if (pX != nullptr && pY != nullptr)
    for (int i = 0; i < count; ++i) {
      double p = 1.0;
      for (int k = 0; k < 5; ++k) {
        sx[k] += p;
        if (k < 3) sy[k] += p * pY[i];
        p *= pX[i];
      }
    }
  double a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = sx[r + c];
  int piv[3];
  if (LuFactor3x3(a, piv)) {
    dCoef[0] = dCoef[1] = dCoef[2] = 0.0;
    return -1;
  }
  LuSolve3x3(a, sy, piv);
  for (int k = 0; k < 3; ++k) dCoef[k] = sy[k];
  return 2;
}
