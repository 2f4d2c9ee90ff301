#include "evaluation/TravelStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numeric>
#include <vector>

#include <immintrin.h>

#include "evaluation/CpuFeatures.h"
#include "evaluation/MagnitudeScan.h"
#include "evaluation/PeakBounds.h"
#include "evaluation/TravelDetection.h"

double PeakOfWindow(const double* pValues, int nFirst, int nEnd) {
  if (nEnd <= nFirst) return 0.0;
  // The first value of the largest magnitude when that is above 0; a NaN at the start, which
  // the search would keep, is passed over one sample at a time.
  if (!std::isnan(pValues[nFirst])) {
    const double peak = pValues[nFirst + FirstIndexOfLargest(pValues + nFirst, nEnd - nFirst, RANKBY::Magnitude)];
    return std::fabs(peak) > 0.0 ? peak : 0.0;
  }
  double peak = 0.0;
  for (int i = nFirst; i < nEnd; ++i)
    if (std::fabs(pValues[i]) > std::fabs(peak)) peak = pValues[i];
  return peak;
}

double MeanOfWindow(const double* pValues, int nFirst, int nEnd) {
  if (nEnd <= nFirst) return 0.0;
  double sum = 0.0;
  for (int i = nFirst; i < nEnd; ++i) sum += pValues[i];
  return sum / static_cast<double>(nEnd - nFirst);
}

void MeansOfWindow(const double* const pSeries[3], int nFirst, int nEnd, double dMeans[3]) {
  if (nEnd <= nFirst) {
    dMeans[0] = dMeans[1] = dMeans[2] = 0.0;
    return;
  }
  // Three chains of additions, each waiting for its own previous sum only.
  double sum0 = 0.0, sum1 = 0.0, sum2 = 0.0;
  for (int i = nFirst; i < nEnd; ++i) {
    sum0 += pSeries[0][i];
    sum1 += pSeries[1][i];
    sum2 += pSeries[2][i];
  }
  const double length = static_cast<double>(nEnd - nFirst);
  dMeans[0] = sum0 / length;
  dMeans[1] = sum1 / length;
  dMeans[2] = sum2 / length;
}

void ComputeA95(const double* pValues, int count, double& dA95, double& dPeak) {
  if (pValues == nullptr || count <= 2) {
    dA95 = 0.0;
    return;
  }
  // A stable sort by magnitude puts every element where the bubble passes of the definition
  // (swapping only strictly larger magnitudes) leave it: the element at position k is the
  // k-th smallest by magnitude and then by position. A selection over the magnitudes alone
  // finds the k-th smallest magnitude m; the element is then the one of magnitude m that has
  // as many of its equals before it as k has places beyond the magnitudes below m. The
  // magnitudes are selected as the bit patterns of the doubles, which are ordered as the
  // values are for magnitudes that are not NaN (+0 being the only zero), and compare faster.
  // The keys stay with the thread from one call to the next, so that neither the memory nor
  // its pages are got afresh for every window.
  thread_local std::vector<uint64_t> keys;
  keys.resize(static_cast<size_t>(count));
  uint64_t any = 0;
  for (int i = 0; i < count; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &pValues[i], sizeof bits);
    bits &= ~(uint64_t{1} << 63);
    keys[static_cast<size_t>(i)] = bits;
    any |= bits > 0x7ff0000000000000ull ? 1u : 0u;  // a NaN
  }
  const int index = static_cast<int>(0.95 * static_cast<double>(count)) - 1;
  if (any == 0) {
    std::nth_element(keys.begin(), keys.begin() + index, keys.end());
    const uint64_t selected = keys[static_cast<size_t>(index)];
    int below = 0;
    for (int i = 0; i < index; ++i) below += keys[static_cast<size_t>(i)] < selected ? 1 : 0;
    const uint64_t largest = *std::max_element(keys.begin() + index, keys.end());
    // The selected element: equal number index − below of magnitude `selected` by position;
    // the peak: the last of the largest magnitude (which a maximum by magnitude and position
    // takes).
    auto magnitudeBits = [pValues](int i) {
      uint64_t bits;
      std::memcpy(&bits, &pValues[i], sizeof bits);
      return bits & ~(uint64_t{1} << 63);
    };
    for (int i = 0, equal = 0; i < count; ++i)
      if (magnitudeBits(i) == selected && equal++ == index - below) {
        dA95 = pValues[i];
        break;
      }
    for (int i = count - 1; i >= 0; --i)
      if (magnitudeBits(i) == largest) {
        dPeak = pValues[i];
        break;
      }
    return;
  }
  // A NaN compares with nothing: the selection over positions as it always ran.
  const auto beforeAt = [pValues](int a, int b) {
    const double ma = std::fabs(pValues[a]), mb = std::fabs(pValues[b]);
    return ma < mb || (ma == mb && a < b);
  };
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::nth_element(order.begin(), order.begin() + index, order.end(), beforeAt);
  dA95 = pValues[order[static_cast<size_t>(index)]];
  dPeak = pValues[*std::max_element(order.begin(), order.end(), beforeAt)];
}

void FindPhases(const double* pSpeed, const TRAVELRECORD* pTravels, int nLastTravel,
                TRAVELPHASES* pPhases, double* pPeakSpeed) {
  const double* v = pSpeed;
  for (int t = 0; t <= nLastTravel; ++t) {
    const TRAVELRECORD& r = pTravels[t];
    // The first sample of the largest magnitude when that is above 0 (else the start, with
    // +0); a NaN at the start, which the search would keep, is passed over one sample at a time.
    int peakIndex = r.nRestStart;
    double peak = 0.0;
    if (r.nRestEnd > r.nRestStart && !std::isnan(v[r.nRestStart])) {
      const int at = r.nRestStart + FirstIndexOfLargest(v + r.nRestStart, r.nRestEnd - r.nRestStart, RANKBY::Magnitude);
      if (std::fabs(v[at]) > 0.0) {
        peak = v[at];
        peakIndex = at;
      }
    } else {
      for (int i = r.nRestStart; i < r.nRestEnd; ++i)
        if (std::fabs(v[i]) > std::fabs(peak)) {
          peak = v[i];
          peakIndex = i;
        }
    }
    pPeakSpeed[t] = peak;
    const double low = 0.05 * std::fabs(peak), high = 0.95 * std::fabs(peak);

    TRAVELPHASES& ph = pPhases[t];
    ph.nAccStart = r.nMoveStart;
    for (int i = r.nMoveStart; i < r.nAccEnd; ++i)
      if (std::fabs(v[i]) > low) {
        ph.nAccStart = i;
        break;
      }
    ph.nAccEnd = r.nAccEnd;
    for (int i = r.nMoveStart; i < r.nAccEnd; ++i)
      if (std::fabs(v[i]) > high) {
        ph.nAccEnd = i;
        break;
      }
    // Walk back from the deceleration pulse over the samples already below 95 %.
    int c = r.nDecStart;
    for (int k = r.nDecStart; k > peakIndex && k > ph.nAccEnd && std::fabs(v[k]) < high; --k) --c;
    ph.nDecStart = c;
    for (int i = c; i < r.nRestEnd; ++i)
      if (std::fabs(v[i]) < high) {
        ph.nDecStart = i;
        break;
      }
    ph.nDecEnd = r.nMoveEnd;
    for (int i = c; i < r.nRestEnd; ++i)
      if (std::fabs(v[i]) < low) {
        ph.nDecEnd = i;
        break;
      }
  }
}

namespace {

// Whether the sum of x[0 .. count−1], added up in order from 0, is below 0. Only its sign is
// wanted: a sum in four lanes, with the sum of the magnitudes beside it, decides where it lies
// farther from 0 than the rounding errors of both sums can reach (each below
// count · 2⁻⁵³ · Σ|x|; the margin taken is eight times that), else the sum in order does.
bool SumInOrderIsNegative(const double* x, int count) {
  const __m128d signBit = _mm_set1_pd(-0.0);
  __m128d s0 = _mm_setzero_pd(), s1 = s0, a0 = s0, a1 = s0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128d v0 = _mm_loadu_pd(x + i), v1 = _mm_loadu_pd(x + i + 2);
    s0 = _mm_add_pd(s0, v0);
    s1 = _mm_add_pd(s1, v1);
    a0 = _mm_add_pd(a0, _mm_andnot_pd(signBit, v0));
    a1 = _mm_add_pd(a1, _mm_andnot_pd(signBit, v1));
  }
  double lanes[4], magnitudes[4];
  _mm_storeu_pd(lanes, _mm_add_pd(s0, s1));
  _mm_storeu_pd(magnitudes, _mm_add_pd(a0, a1));
  double sum = lanes[0] + lanes[1], magnitude = magnitudes[0] + magnitudes[1];
  for (; i < count; ++i) {
    sum += x[i];
    magnitude += std::fabs(x[i]);
  }
  const double margin = magnitude * (static_cast<double>(count) * 0x1p-50);
  if (std::fabs(sum) > margin) return sum < 0.0;  // false for NaN: decided below
  double inOrder = 0.0;
  for (int j = 0; j < count; ++j) inOrder += x[j];
  return inOrder < 0.0;
}

}  // namespace

int FindActiveRange(const double* pValues, int count, int& nFirst, int& nLast, double fraction) {
  nFirst = nLast = 0;
  if (pValues == nullptr || count <= 0) return -1;
  const bool negative = SumInOrderIsNegative(pValues, count);
  const double sign = negative ? -1.0 : 1.0;
  const int peak = FirstIndexOfLargest(pValues, count, negative ? RANKBY::NegatedValue : RANKBY::Value);
  const double threshold = sign * pValues[peak] * fraction;
  nFirst = nLast = peak;
  for (int i = 0; i < count; ++i)
    if (sign * pValues[i] > threshold) {
      nFirst = i;
      break;
    }
  // The last one from the end, passing over four samples at a time while none is above (a
  // window often ends in a long rest).
  const __m128d signs = _mm_set1_pd(sign), thresholds = _mm_set1_pd(threshold);
  int i = count - 1;
  for (; i >= 3; i -= 4) {
    const __m128d low = _mm_cmpgt_pd(_mm_mul_pd(signs, _mm_loadu_pd(pValues + i - 3)), thresholds);
    const __m128d high = _mm_cmpgt_pd(_mm_mul_pd(signs, _mm_loadu_pd(pValues + i - 1)), thresholds);
    if (_mm_movemask_pd(_mm_or_pd(low, high)) != 0) break;
  }
  for (; i >= 0; --i)
    if (sign * pValues[i] > threshold) {
      nLast = i;
      break;
    }
  return 0;
}

void MarkJerkZones(int32_t* pFlags, const double* pSignal, int count,
                   const TRAVELDETECTPARAMS& params, double dt) {
  if (pFlags == nullptr || pSignal == nullptr || count <= 0) return;
  std::fill_n(pFlags, count, 0);
  const long minimum = static_cast<long>(std::trunc(params.dJerkZoneMinLength / dt));
  const long margin = static_cast<long>(std::trunc(0.5 / dt));
  const double threshold = params.dJerkZoneThreshold;
  long i = 0;
  while ((i = FirstWhereMagnitude<MAGNITUDETEST::Above>(pSignal, static_cast<int>(i), count, threshold)) < count) {
    const long end = FirstWhereMagnitude<MAGNITUDETEST::NotAbove>(pSignal, static_cast<int>(i), count, threshold);
    if (end - i > minimum) {
      const long from = std::max(0L, i - margin);
      const long to = std::min(static_cast<long>(count), end + margin);
      std::fill(pFlags + from, pFlags + to, 1);
    }
    i = end;
  }
}

void TrimToMeanCrossings(int& nFirst, int& nLast, const double* pValues) {
  if (pValues == nullptr || nLast <= nFirst) return;
  const double mean = MeanOfWindow(pValues, nFirst, nLast + 1);
  const bool lastAbove = pValues[nLast] > mean;
  while (nLast > nFirst && (pValues[nLast - 1] > mean) == lastAbove) --nLast;
  const bool firstAbove = pValues[nFirst] > mean;
  while (nFirst < nLast && (pValues[nFirst + 1] > mean) == firstAbove) ++nFirst;
}
