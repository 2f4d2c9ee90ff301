#pragma once
// Scans for the first sample whose magnitude passes a level, four samples at a time.
#include <cmath>

#include <emmintrin.h>

enum class MAGNITUDETEST {
  Above,     // |v| > level
  NotAbove,  // !(|v| > level): at or below, or NaN
  Below,     // |v| < level
};

// The first i in from .. n − 1 where the test holds for v[i]; n when there is none.
template <MAGNITUDETEST test>
inline int FirstWhereMagnitude(const double* v, int from, int n, double level) {
  auto holds = [level](double x) {
    if constexpr (test == MAGNITUDETEST::Above) return std::fabs(x) > level;
    if constexpr (test == MAGNITUDETEST::NotAbove) return !(std::fabs(x) > level);
    return std::fabs(x) < level;
  };
  auto holdsIn = [](__m128d magnitudes, __m128d levels) {
    if constexpr (test == MAGNITUDETEST::Above) return _mm_cmpgt_pd(magnitudes, levels);
    if constexpr (test == MAGNITUDETEST::NotAbove) return _mm_cmpngt_pd(magnitudes, levels);
    return _mm_cmplt_pd(magnitudes, levels);
  };
  const __m128d signBit = _mm_set1_pd(-0.0), levels = _mm_set1_pd(level);
  int i = from;
  for (; i + 4 <= n; i += 4) {
    const __m128d a = holdsIn(_mm_andnot_pd(signBit, _mm_loadu_pd(v + i)), levels);
    const __m128d b = holdsIn(_mm_andnot_pd(signBit, _mm_loadu_pd(v + i + 2)), levels);
    if (_mm_movemask_pd(_mm_or_pd(a, b)) != 0) break;
  }
  for (; i < n; ++i)
    if (holds(v[i])) return i;
  return n;
}
