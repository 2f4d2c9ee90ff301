#include "evaluation/PeakBounds.h"

#include <cmath>
#include <cstdint>

#include <immintrin.h>

#include "evaluation/CpuFeatures.h"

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

template <RANKBY by>
[[gnu::target("avx512f")]] __m512d RankedValues512(__m512d x) {
  const __m512i sign = _mm512_set1_epi64(INT64_MIN);
  const __m512i bits = _mm512_castpd_si512(x);
  if constexpr (by == RANKBY::Magnitude) return _mm512_castsi512_pd(_mm512_andnot_si512(sign, bits));
  if constexpr (by == RANKBY::Value) return x;
  if constexpr (by == RANKBY::NegatedValue) return _mm512_castsi512_pd(_mm512_xor_si512(sign, bits));
  return _mm512_castsi512_pd(_mm512_or_si512(sign, bits));
}

// GCC 12 warns of an uninitialised value inside its own AVX-512 intrinsics (the unused source of
// their unmasked forms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
// The same in one pass, eight values at a time: each lane keeps the first place of its own
// largest value (strictly larger moves it, so a NaN never does), starting from values[0] at
// place 0; the answer is the first place among the lanes that hold the largest of all (+0 and
// −0 equal, as in the scan).
template <RANKBY by>
[[gnu::target("avx512f")]] int FirstIndexOfLargestAvx512(const double* pValues, int count) {
  if (count <= 0) return 0;
  const double start = RankedValue<by>(pValues[0]);
  if (std::isnan(start)) return 0;
  __m512d best = _mm512_set1_pd(start);
  __m512i at = _mm512_setzero_si512();
  __m512i place = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i eight = _mm512_set1_epi64(8);
  for (int i = 0; i < count; i += 8) {
    const __mmask8 lanes = count - i >= 8 ? __mmask8(0xff) : static_cast<__mmask8>((1u << (count - i)) - 1);
    const __m512d v = RankedValues512<by>(_mm512_maskz_loadu_pd(lanes, pValues + i));
    const __mmask8 above = _mm512_mask_cmp_pd_mask(lanes, v, best, _CMP_GT_OQ);
    best = _mm512_mask_mov_pd(best, above, v);
    at = _mm512_mask_mov_epi64(at, above, place);
    place = _mm512_add_epi64(place, eight);
  }
  const double largest = _mm512_reduce_max_pd(best);
  const __mmask8 holders = _mm512_cmp_pd_mask(best, _mm512_set1_pd(largest), _CMP_EQ_OQ);
  return static_cast<int>(_mm512_reduce_min_epi64(_mm512_mask_mov_epi64(_mm512_set1_epi64(INT64_MAX), holders, at)));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <RANKBY by>
int FirstIndexOfLargestOf(const double* pValues, int count) {
  static const bool avx512 = CpuHasAvx512();
  return avx512 ? FirstIndexOfLargestAvx512<by>(pValues, count) : FirstIndexOfLargestBy<by>(pValues, count);
}

}  // namespace

int FirstIndexOfLargest(const double* pValues, int count, RANKBY by) {
  switch (by) {
    case RANKBY::Magnitude: return FirstIndexOfLargestOf<RANKBY::Magnitude>(pValues, count);
    case RANKBY::Value: return FirstIndexOfLargestOf<RANKBY::Value>(pValues, count);
    case RANKBY::NegatedValue: return FirstIndexOfLargestOf<RANKBY::NegatedValue>(pValues, count);
    case RANKBY::NegatedMagnitude: return FirstIndexOfLargestOf<RANKBY::NegatedMagnitude>(pValues, count);
  }
  return 0;
}
