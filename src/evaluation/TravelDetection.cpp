#include "evaluation/TravelDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <emmintrin.h>

#include "evaluation/MagnitudeScan.h"
#include "evaluation/PeakBounds.h"
#include "evaluation/SignalStatistics.h"
#include "evaluation/TravelStatistics.h"

namespace {

// The knee of a rising speed: v[k] still below 0.3 × ref while the rise over the next e
// samples is more than 1 / 0.3 times the rise over the previous e samples (mirrored for a
// negative ref).
bool IsKnee(const double* v, int k, int e, double ref) {
  if (ref > 0.0) return v[k] < 0.3 * ref && (v[k + e] - v[k]) * 0.3 > v[k] - v[k - e];
  return v[k] > 0.3 * ref && (v[k] - v[k + e]) * 0.3 > v[k - e] - v[k];
}

// The first knee scanning k down from `from` while k > `above` (and the test stays inside
// the record); -1 when there is none.
int FindKnee(const double* v, int n, int from, int above, int e, double ref) {
  for (int k = std::min(from, n - 1 - e); k > above && k > e; --k)
    if (IsKnee(v, k, e, ref)) return k;
  return -1;
}

// Slope of the least-squares line through (t[j], y[j]), j = first .. first+m−1; false when
// the determinant m·Σt² − (Σt)² is below 1e−6.
bool LineSlope(const double* y, const double* t, int first, int m, double& slope) {
  // Sums about the window's first time keep the determinant free of cancellation.
  const double t0 = t[first];
  double st = 0.0, sy = 0.0, stt = 0.0, sty = 0.0;
  for (int j = first; j < first + m; ++j) {
    const double u = t[j] - t0;
    st += u;
    sy += y[j];
    stt += u * u;
    sty += u * y[j];
  }
  const double det = m * stt - st * st;
  if (!(std::fabs(det) >= 1e-6)) return false;
  slope = (m * sty - st * sy) / det;
  return true;
}


// Whether x[0 .. 7] are all +0 (bit pattern 0).
[[gnu::always_inline]] inline bool EightPositiveZeros(const double* x) {
  auto load = [x](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)); };
  const __m128i any = _mm_or_si128(_mm_or_si128(load(0), load(2)), _mm_or_si128(load(4), load(6)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xffff;
}

// sum = sum + in[i] × scale for i = 1 .. n − 1, from 0; emit(i, count, sum) gets the sum after
// sample i, which the samples up to i + count − 1 leave as it is. An input of +0 adds
// 0 × scale, a zero of the scale's sign, which leaves every sum as it is but −0 (that one
// becomes +0 once): after the first of eight such inputs the sum stays, so a block of eight
// is added once (for a finite scale; 0 × ±inf is NaN). Lifts rest between travels, where the
// integrals of the moves are 0.
template <class Emit>
double SumOfScaled(const double* in, int n, double scale, Emit&& emit) {
  const bool skipZeros = std::isfinite(scale);
  double sum = 0.0;
  int i = 1;
  for (; i + 8 <= n; i += 8) {
    if (skipZeros && EightPositiveZeros(in + i)) {
      sum = sum + in[i] * scale;
      emit(i, 8, sum);
      continue;
    }
    for (int k = i; k < i + 8; ++k) {
      sum = sum + in[k] * scale;
      emit(k, 1, sum);
    }
  }
  for (; i < n; ++i) {
    sum = sum + in[i] * scale;
    emit(i, 1, sum);
  }
  return sum;
}

// The quiet acceleration of DriftCorrect (|a1| ≤ 0.03 m/s², else 0) into w1[from ..] and its
// running integral into w2 (w2[0] = 0).
void QuietAndDrift(const double* pA1, int n, double dt, int from, double* pW1, double* pW2) {
  double drift = 0.0;
  pW2[0] = 0.0;
  for (int i = 0; i < n; ++i) {
    const double quiet = std::fabs(pA1[i]) <= 0.03 ? pA1[i] : 0.0;
    if (i > 0) {
      drift = drift + quiet * dt;
      pW2[i] = drift;
    }
    if (i >= from) pW1[i] = quiet;
  }
}

}  // namespace

int DurationSamples(double seconds, double dt) {
  return static_cast<int>(std::trunc(seconds / dt));
}

void RunningSum(const double* pIn, double* pOut, int n, double scale) {
  if (n <= 0) return;
  pOut[0] = 0.0;
  SumOfScaled(pIn, n, scale, [pOut](int i, int count, double sum) { std::fill(pOut + i, pOut + i + count, sum); });
}

double RunningSumEnd(const double* pIn, int n, double scale) {
  return SumOfScaled(pIn, n, scale, [](int, int, double) {});
}

TRAVELDETECTPARAMS MakeTravelDetectParams(double dt) {
  const uint32_t rate = static_cast<uint32_t>(1.0 / dt);
  TRAVELDETECTPARAMS p{};
  p.dDevice1 = 4.0;
  p.dDevice2 = 28.0;
  // The difference is unsigned: below 150 samples per second it wraps.
  p.dDevice3 = std::trunc(static_cast<double>(static_cast<uint32_t>(rate - 150u)) * 0.087 + 25.5);
  p.dRestMargin = 0.5;
  p.dRmsWindow = 0.5;
  p.dDevice6 = 30.0;
  p.dDevice7 = rate < 200 ? 256.0 : rate < 600 ? 512.0 : 1024.0;
  p.dJerkZoneMinLength = 0.0;
  p.dDevice9 = 3.0;
  p.dDevice10 = 0.125;
  p.dDevice11 = 1156254.0;
  p.dV95Margin = 1.0;
  p.dJerkZoneThreshold = 0.3;
  p.dZoneBand = 0.5;
  return p;
}

int DriftCorrect(const double* pA1, const double* pTime, double* pSpeed, double dt, int n,
                 double* pW1, double* pW2, double* pW3) {
  constexpr int kPoints = 201;
  if (pA1 == nullptr || pTime == nullptr || pSpeed == nullptr || pW1 == nullptr ||
      pW2 == nullptr || pW3 == nullptr || n < kPoints)
    return -1;
  // Raw speed of the 1 Hz Z, and the integral of the quiet acceleration: what a resting or
  // steadily moving car shows of drift. The two running sums in one pass, each as RunningSum
  // makes it, so that each waits for its own previous sum only. Of the drift only the fit's
  // points are kept; the quiet acceleration and the whole drift go to w1 and w2 only where the
  // correction fails.
  const int step = n / kPoints;
  std::array<double, kPoints> driftAt;
  driftAt[0] = 0.0;
  double speed = 0.0, drift = 0.0;
  pSpeed[0] = 0.0;
  int point = 1;
  for (int i = 1; i < n; ++i) {
    const double quiet = std::fabs(pA1[i]) <= 0.03 ? pA1[i] : 0.0;
    speed = speed + pA1[i] * dt;
    drift = drift + quiet * dt;
    pSpeed[i] = speed;
    if (i == point * step && point < kPoints) driftAt[point++] = drift;
  }
  auto fail = [&](int from) {
    QuietAndDrift(pA1, n, dt, from, pW1, pW2);
    return -1;
  };

  const double T = pTime[n - 1];
  if (!std::isfinite(T) || T == 0.0) return fail(0);
  std::array<double, kPoints> x;
  for (int k = 0; k < kPoints; ++k) {
    pW3[k] = driftAt[k];
    x[k] = pTime[k * step] / T;
  }
  double c[3];
  if (FitQuadratic(x.data(), pW3, kPoints, c) < 0) return fail(0);
  // The drift accounts for the raw speed left at the end of the range; without any quiet
  // drift there is nothing to scale.
  if (pW3[kPoints - 1] == 0.0) return fail(0);
  const double f = pSpeed[n - 10] / pW3[kPoints - 1];
  if (!std::isfinite(f) || !std::isfinite(c[1]) || !std::isfinite(c[2])) return fail(0);
  // Less the derivative of the fitted drift with respect to time, two samples at a time; a
  // pair with a sample that is not finite is left to the plain form, which stops there.
  const double linear = c[1] / T, quadratic = 2.0 * c[2], TT = T * T;
  const __m128d linears = _mm_set1_pd(linear), quadratics = _mm_set1_pd(quadratic), TTs = _mm_set1_pd(TT),
                fs = _mm_set1_pd(f), infinity = _mm_set1_pd(HUGE_VAL), signBit = _mm_set1_pd(-0.0);
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128d slope = _mm_add_pd(linears, _mm_div_pd(_mm_mul_pd(quadratics, _mm_loadu_pd(pTime + i)), TTs));
    const __m128d w = _mm_sub_pd(_mm_loadu_pd(pA1 + i), _mm_mul_pd(fs, slope));
    // |w| < ∞ is false for ±∞ and NaN.
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(signBit, w), infinity)) != 3) break;
    _mm_storeu_pd(pW1 + i, w);
  }
  for (; i < n; ++i) {
    pW1[i] = pA1[i] - f * (linear + quadratic * pTime[i] / TT);
    if (!std::isfinite(pW1[i])) return fail(i + 1);
  }
  return 0;
}

int StandstillZero(const double* pJerk, const double* pTime, int n, double dt, const double* pW1,
                   double* pW2, double* pW3) {
  if (pJerk == nullptr || pTime == nullptr || pW1 == nullptr || pW2 == nullptr ||
      pW3 == nullptr || n < 0)
    return -1;
  if (MovingLineFit(pJerk, pTime, n, pW2, dt) != 0) {
    std::copy(pW1, pW1 + n, pW3);
    return -1;
  }
  // w3 is written once: w1 up to each clamped run, then the run's zeros.
  const long longer = static_cast<long>(std::trunc(1.0 / dt));
  int a = 0, copied = 0;
  while (a < n) {
    if (!(std::fabs(pW2[a]) < 0.03 && std::fabs(pW1[a]) < 0.03)) {
      ++a;
      continue;
    }
    int end = a;
    while (end < n && std::fabs(pW2[end]) < 0.03) ++end;
    if (end - a > longer) {
      std::copy(pW1 + copied, pW1 + a, pW3 + copied);
      std::fill(pW3 + a, pW3 + end, 0.0);
      copied = end;
    }
    a = end;
  }
  std::copy(pW1 + copied, pW1 + n, pW3 + copied);
  return 0;
}

int FindSpeedPeaks(double* v, int n, double dt, int* pStart, double* pStartSpeed, int* pPeak,
                   double* pPeakSpeed, int nCapacity) {
  if (v == nullptr || n < 12 || nCapacity < 1) return -1;
  v[n - 1] = v[n - 2] = 1.0;
  // The largest |v| over 0 .. n − 3 and 0.3, four samples at a time (maxpd passes over a NaN
  // as std::max(b, NaN) does).
  const __m128d signBit = _mm_set1_pd(-0.0);
  __m128d b0 = _mm_set1_pd(0.3), b1 = b0;
  int i = 0;
  for (; i + 4 <= n - 2; i += 4) {
    b0 = _mm_max_pd(_mm_andnot_pd(signBit, _mm_loadu_pd(v + i)), b0);
    b1 = _mm_max_pd(_mm_andnot_pd(signBit, _mm_loadu_pd(v + i + 2)), b1);
  }
  double lanes[4];
  _mm_storeu_pd(lanes, b0);
  _mm_storeu_pd(lanes + 2, b1);
  double b = 0.3;
  for (const double lane : lanes) b = std::max(b, lane);
  for (; i <= n - 3; ++i) b = std::max(b, std::fabs(v[i]));
  const double level = 0.25 * b;
  const long half = static_cast<long>(std::trunc(0.5 / dt));

  // Travels: above 25 % of the largest speed, climbing to the peak, and back below 25 % more
  // than half a second later; a travel still moving at the end of the range does not count.
  int count = 0;
  int j = 0;
  while ((j = FirstWhereMagnitude<MAGNITUDETEST::Above>(v, j, n, level)) < n) {
    int peak = j;
    while (peak + 1 < n && std::fabs(v[peak + 1]) > std::fabs(v[peak])) ++peak;
    const long from = std::max<long>(peak, j + half + 1);
    const int end = from >= n ? n : FirstWhereMagnitude<MAGNITUDETEST::Below>(v, static_cast<int>(from), n, level);
    if (end >= n) break;
    if (count == nCapacity) return -1;
    pPeak[count] = peak;
    pPeakSpeed[count] = v[peak];
    ++count;
    j = end;
  }
  if (count == 0) return 0;
  pPeak[count] = n - 1;
  pPeakSpeed[count] = v[n - 1];

  // Valleys between the peaks: the first sample of smallest |v| (NaNs passed over).
  std::vector<int> valley(static_cast<size_t>(count) + 1, 0);
  for (int k = 1; k <= count; ++k)
    valley[k] = pPeak[k - 1] + FirstIndexOfLargest(v + pPeak[k - 1], pPeak[k] - pPeak[k - 1] + 1, RANKBY::NegatedMagnitude);

  const int e = static_cast<int>(std::trunc(0.01 / dt));
  int knee = FindKnee(v, n, pPeak[0], e, e, pPeakSpeed[0]);
  pStart[0] = knee >= 0 ? knee - e : 10;
  pStartSpeed[0] = v[pStart[0]];
  for (int l = 0; l < count; ++l) {
    const double P = pPeakSpeed[l], Q = pPeakSpeed[l + 1];
    const int h = valley[l + 1];
    int u;
    if (P > 0.0 && Q > 0.0) {
      knee = FindKnee(v, n, pPeak[l + 1], pPeak[l], e, Q);
      u = knee >= 0 ? knee - e : h - e;
    } else if (P < 0.0 && Q < 0.0) {
      knee = FindKnee(v, n, pPeak[l + 1], pPeak[l], e, Q);
      u = knee >= 0 ? knee - e : h - e;
    } else if (P * Q < 0.0) {
      knee = FindKnee(v, n, pPeak[l + 1], h - 1, e, Q);
      u = knee >= 0 ? knee - e : h;
    } else {
      u = (h + n - 1) / 2;
    }
    if (u - e < 0 || u - e >= n) return -1;
    pStart[l + 1] = u - e;
    pStartSpeed[l + 1] = v[u - e];
  }
  for (int k = 1; k <= count; ++k)
    if (pPeak[k] < pPeak[k - 1] || pStart[k] < pStart[k - 1]) return -1;
  return count;
}

int SegmentTravels(double* v, const double* pA1, const double* pW3, const double* pAccZ,
                   const double* pTime, int n, double dt, const TRAVELDETECTPARAMS& params,
                   TRAVELRECORD* pTravels, int nCapacity) {
  if (v == nullptr || pA1 == nullptr || pW3 == nullptr || pAccZ == nullptr ||
      pTime == nullptr || pTravels == nullptr || nCapacity < 1 || n <= 20)
    return -1;
  const size_t slotCount = static_cast<size_t>(nCapacity) + 1;
  std::vector<int> start(slotCount), peak(slotCount);
  std::vector<double> startSpeed(slotCount), peakSpeed(slotCount);
  const int count = FindSpeedPeaks(v, n, dt, start.data(), startSpeed.data(), peak.data(),
                                   peakSpeed.data(), nCapacity);
  if (count <= 0) return -1;

  // Middle of each travel: halfway between where the speed passes 70 % of its peak.
  std::vector<int> middle(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    int after = 0, before = 0;
    if (FindPeakBounds(v + start[k], start[k + 1] - start[k], after, before, 0.7) != 0) return -1;
    middle[k] = start[k] + (after + before) / 2;
  }

  const int D = DurationSamples(0.3, dt), H = DurationSamples(0.5, dt);
  // A window of the record: first index and sample count, clipped to 0 .. n−1.
  auto pulse = [&](int first, int length, int& lo, int& hi) {
    const int from = std::max(first, 0);
    const int to = std::min(first + length, n);
    if (FindActiveRange(pA1 + from, to - from, lo, hi, 0.1) != 0) return false;
    lo += from;
    hi += from;
    return true;
  };
  for (int k = 0; k < count; ++k) {
    TRAVELRECORD& r = pTravels[k];
    int accFirst, accLast, decFirst, decLast;
    if (!pulse(start[k], middle[k] + D - start[k], accFirst, accLast) ||
        !pulse(middle[k] - D, start[k + 1] - middle[k] - D, decFirst, decLast))
      return -1;

    // Speed left at the start: the unsmoothed speed at the middle minus the integral of Z
    // since the start. A car not at rest there started earlier: walk back until the speed is
    // spent or Z stops changing.
    double m = pW3[middle[k]];
    for (int i = start[k] + 1; i <= middle[k]; ++i) m -= dt * pAccZ[i];
    if (std::fabs(m) > 0.05) {
      const int lowest = std::max(start[k] - DurationSamples(2.0, dt), H);
      int i = start[k];
      for (; i > lowest; --i) {
        m -= dt * pAccZ[i];
        double slope = 0.0;
        if (!LineSlope(pAccZ, pTime, i - H, H, slope)) return -1;
        if (std::fabs(m) < 0.01 || std::fabs(slope) < 0.001) break;
      }
      r.nMoveStart = std::max(i - H, 1);
    } else {
      r.nMoveStart = accFirst;
    }
    r.nAccEnd = accLast;
    r.nDecStart = decFirst;
    r.nMoveEnd = decLast;
    r.nRestEnd = n - 1;
    for (int i = std::max(start[k + 1], 0); i < n; ++i)
      if (std::fabs(pA1[i]) > 0.15) {
        r.nRestEnd = i;
        break;
      }
    if (r.nRestEnd < r.nMoveEnd) r.nMoveEnd = r.nRestEnd - D;
    r.nRestStart = k == 0 ? 20 : pTravels[k - 1].nMoveEnd;
  }

  // Rest margins: half a second (a third of a shorter rest) off each end of a rest period.
  const int G = static_cast<int>(std::trunc(params.dRestMargin / dt + 0.5));
  for (int k = 0; k < count; ++k) {
    TRAVELRECORD& r = pTravels[k];
    const int o = r.nMoveStart - r.nRestStart < 2 * G ? (r.nMoveStart - r.nRestStart) / 3 : G;
    r.nRestStart += o;
    r.nMoveStart -= o;
    const int g = r.nRestEnd - r.nMoveEnd < 2 * G ? (r.nRestEnd - r.nMoveEnd) / 3 : G;
    r.nMoveEnd += g;
    r.nRestEnd -= g;
    if (r.nMoveStart < 0 || r.nRestEnd < 0 || r.nRestStart >= n || r.nMoveEnd >= n) return -1;
  }

  // End of motion: walking back from the next travel's start, where Z integrated against the
  // rest level reaches 0.03 m/s.
  const int second = DurationSamples(1.0, dt), tail = DurationSamples(0.2, dt);
  for (int k = 0; k < count; ++k) {
    TRAVELRECORD& r = pTravels[k];
    int i = k + 1 < count ? pTravels[k + 1].nMoveStart : n - 1;
    const int from = std::max(i - second + 1, 0);
    const double rest = MeanOfWindow(pAccZ, from, i + 1);
    double sum = 0.0;
    for (; i > r.nMoveEnd; --i) {
      sum += pAccZ[i] - rest;
      if (std::fabs(sum * dt) > 0.03) {
        // The end stays a sample of the record.
        r.nMoveEnd = std::min(i + tail + 1, n - 1);
        break;
      }
    }
  }

  for (int k = 0; k < count; ++k) {
    const TRAVELRECORD& r = pTravels[k];
    for (const int index : {r.nRestStart, r.nMoveStart, r.nAccEnd, r.nDecStart, r.nMoveEnd,
                            r.nRestEnd})
      if (index < 0 || index >= n) return -1;
  }
  return count - 1;
}

void FindZones(const double* pDistance, const TRAVELRECORD* pTravels, int nLastTravel,
               double dBand, TRAVELZONES* pZones) {
  double previous = 0.0;
  for (int t = 0; t <= nLastTravel; ++t) {
    const TRAVELRECORD& r = pTravels[t];
    const double level = pDistance[(r.nMoveEnd + r.nRestEnd) / 2];
    const bool up = level > previous;
    const double leave = up ? previous + dBand : previous - dBand;
    const double arrive = up ? level - dBand : level + dBand;
    auto passes = [&](double threshold, int otherwise) {
      for (int i = r.nMoveStart; i <= r.nMoveEnd; ++i)
        if (up ? pDistance[i] > threshold : pDistance[i] < threshold) return i;
      return otherwise;
    };
    TRAVELZONES& z = pZones[t];
    z.nRecordStart = r.nRestStart;
    z.nLeaveZone = passes(leave, (r.nMoveStart + r.nAccEnd) / 2);
    z.nArriveZone = passes(arrive, (r.nDecStart + r.nMoveEnd) / 2);
    z.nRecordEnd = r.nRestEnd;
    previous = level;
  }
}
