#include "evaluation/PeakBounds.h"

#include <cmath>

#include <emmintrin.h>

int FindPeakBounds(const double* pValues, int count, int& nAfter, int& nBefore, double fraction) {
  if (pValues == nullptr || count <= 0) return -1;
  const int peak = FirstIndexOfLargest(pValues, count, RANKBY::Magnitude);
  const double sign = pValues[peak] < 0.0 ? -1.0 : 1.0;
  const double threshold = fraction * sign * pValues[peak];

  nAfter = peak;
  for (int i = peak; i < count; ++i)
    if (sign * pValues[i] < threshold) {
      nAfter = i;
      break;
    }
  nBefore = peak;
  for (int i = peak; i >= 0; --i)
    if (sign * pValues[i] < threshold) {
      nBefore = i;
      break;
    }
  return 0;
}

namespace {

template <RANKBY by>
double RankedValue(double x) {
  if constexpr (by == RANKBY::Magnitude) return std::fabs(x);
  if constexpr (by == RANKBY::Value) return x;
  if constexpr (by == RANKBY::NegatedValue) return -x;
  return -std::fabs(x);
}

template <RANKBY by>
__m128d RankedValues(__m128d x) {
  const __m128d sign = _mm_set1_pd(-0.0);
  if constexpr (by == RANKBY::Magnitude) return _mm_andnot_pd(sign, x);
  if constexpr (by == RANKBY::Value) return x;
  if constexpr (by == RANKBY::NegatedValue) return _mm_xor_pd(sign, x);
  return _mm_or_pd(sign, x);
}

template <RANKBY by>
int FirstIndexOfLargestBy(const double* pValues, int count) {
  if (count <= 0) return 0;
  const double start = RankedValue<by>(pValues[0]);
  if (std::isnan(start)) return 0;
  // The largest ranked value, four at a time (maxpd passes over a NaN as the comparison does;
  // on a tie the value is the same), then the first place of it (+0 and −0 are equal there,
  // as neither is larger than the other in the scan), also four at a time.
  __m128d m0 = _mm_set1_pd(start), m1 = m0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    m0 = _mm_max_pd(RankedValues<by>(_mm_loadu_pd(pValues + i)), m0);
    m1 = _mm_max_pd(RankedValues<by>(_mm_loadu_pd(pValues + i + 2)), m1);
  }
  double lanes[4];
  _mm_storeu_pd(lanes, m0);
  _mm_storeu_pd(lanes + 2, m1);
  double largest = start;
  for (const double lane : lanes)
    if (lane > largest) largest = lane;
  for (; i < count; ++i)
    if (RankedValue<by>(pValues[i]) > largest) largest = RankedValue<by>(pValues[i]);
  const __m128d target = _mm_set1_pd(largest);
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128d hit = _mm_or_pd(_mm_cmpeq_pd(RankedValues<by>(_mm_loadu_pd(pValues + j)), target),
                                  _mm_cmpeq_pd(RankedValues<by>(_mm_loadu_pd(pValues + j + 2)), target));
    if (_mm_movemask_pd(hit) != 0) break;
  }
  for (; j < count; ++j)
    if (RankedValue<by>(pValues[j]) == largest) return j;
  return 0;
}

}  // namespace

int FirstIndexOfLargest(const double* pValues, int count, RANKBY by) {
  switch (by) {
    case RANKBY::Magnitude: return FirstIndexOfLargestBy<RANKBY::Magnitude>(pValues, count);
    case RANKBY::Value: return FirstIndexOfLargestBy<RANKBY::Value>(pValues, count);
    case RANKBY::NegatedValue: return FirstIndexOfLargestBy<RANKBY::NegatedValue>(pValues, count);
    case RANKBY::NegatedMagnitude: return FirstIndexOfLargestBy<RANKBY::NegatedMagnitude>(pValues, count);
  }
  return 0;
}
