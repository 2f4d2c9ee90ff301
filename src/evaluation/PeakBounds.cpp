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

double RankedValue(double x, RANKBY by) {
  return by == RANKBY::Magnitude ? std::fabs(x) : by == RANKBY::Value ? x : -x;
}

__m128d RankedValues(__m128d x, RANKBY by) {
  const __m128d sign = _mm_set1_pd(-0.0);
  return by == RANKBY::Magnitude ? _mm_andnot_pd(sign, x) : by == RANKBY::Value ? x : _mm_xor_pd(sign, x);
}

}  // namespace

int FirstIndexOfLargest(const double* pValues, int count, RANKBY by) {
  if (count <= 0) return 0;
  const double start = RankedValue(pValues[0], by);
  if (std::isnan(start)) return 0;
  // The largest ranked value, four at a time (maxpd passes over a NaN as the comparison does;
  // on a tie the value is the same), then the first place of it (+0 and −0 are equal there,
  // as neither is larger than the other in the scan), also four at a time.
  __m128d m0 = _mm_set1_pd(start), m1 = m0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    m0 = _mm_max_pd(RankedValues(_mm_loadu_pd(pValues + i), by), m0);
    m1 = _mm_max_pd(RankedValues(_mm_loadu_pd(pValues + i + 2), by), m1);
  }
  double lanes[4];
  _mm_storeu_pd(lanes, m0);
  _mm_storeu_pd(lanes + 2, m1);
  double largest = start;
  for (const double lane : lanes)
    if (lane > largest) largest = lane;
  for (; i < count; ++i)
    if (RankedValue(pValues[i], by) > largest) largest = RankedValue(pValues[i], by);
  const __m128d target = _mm_set1_pd(largest);
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128d hit = _mm_or_pd(_mm_cmpeq_pd(RankedValues(_mm_loadu_pd(pValues + j), by), target),
                                  _mm_cmpeq_pd(RankedValues(_mm_loadu_pd(pValues + j + 2), by), target));
    if (_mm_movemask_pd(hit) != 0) break;
  }
  for (; j < count; ++j)
    if (RankedValue(pValues[j], by) == largest) return j;
  return 0;
}
