// Peak-to-peak analysis of a vibration signal (declared in TravelStatistics.h): the largest
// magnitude, and the extremes of every full cycle between zero crossings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include <immintrin.h>

#include "evaluation/CpuFeatures.h"
#include "evaluation/TravelStatistics.h"

namespace {

// The largest of lanes[0 .. lanes − 1] (none below 0) and of |x[from .. count − 1]|.
double LargestOfLanesAndRest(const double* lanes, int laneCount, const double* x, int from, int count) {
  double m = 0.0;
  for (int l = 0; l < laneCount; ++l) m = std::max(m, lanes[l]);
  for (int i = from; i < count; ++i)
    if (std::fabs(x[i]) > m) m = std::fabs(x[i]);
  return m;
}

// The first j ≥ from with |x[j]| == m; 0 when there is none.
int FirstOfMagnitude(const double* x, int from, int count, double m) {
  for (int j = from; j < count; ++j)
    if (std::fabs(x[j]) == m) return j;
  return 0;
}

// The largest |x[i]| over i < count (NaNs skipped) and the first i where it lies; 0 and 0 when
// none is above 0. The largest value is found four samples at a time (maxpd skips a NaN as
// the comparison |x| > largest does), then its first place, also four samples at a time.
void FirstLargestMagnitudePlain(const double* x, int count, double& largest, int& at) {
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d m0 = _mm_setzero_pd(), m1 = _mm_setzero_pd();
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    m0 = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(x + i)), m0);
    m1 = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(x + i + 2)), m1);
  }
  double lanes[4];
  _mm_storeu_pd(lanes, m0);
  _mm_storeu_pd(lanes + 2, m1);
  const double m = LargestOfLanesAndRest(lanes, static_cast<int>(std::size(lanes)), x, i, count);
  largest = m;
  at = 0;
  if (!(m > 0.0)) return;
  const __m128d target = _mm_set1_pd(m);
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128d hit = _mm_or_pd(_mm_cmpeq_pd(_mm_andnot_pd(sign, _mm_loadu_pd(x + j)), target),
                                  _mm_cmpeq_pd(_mm_andnot_pd(sign, _mm_loadu_pd(x + j + 2)), target));
    if (_mm_movemask_pd(hit) != 0) break;
  }
  at = FirstOfMagnitude(x, j, count, m);
}

// GCC 12 warns of an uninitialised value inside its own AVX-512 intrinsics (the unused source of
// their unmasked forms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
[[gnu::target("avx512f")]] __m512d MagnitudesAvx512(const double* x) {
  const __m512i noSign = _mm512_set1_epi64(0x7fffffffffffffff);
  return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(_mm512_loadu_pd(x)), noSign));
}

// The same eight samples at a time.
[[gnu::target("avx512f")]] void FirstLargestMagnitudeAvx512(const double* x, int count, double& largest, int& at) {
  __m512d m0 = _mm512_setzero_pd(), m1 = _mm512_setzero_pd();
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    m0 = _mm512_max_pd(MagnitudesAvx512(x + i), m0);
    m1 = _mm512_max_pd(MagnitudesAvx512(x + i + 8), m1);
  }
  double lanes[16];
  _mm512_storeu_pd(lanes, m0);
  _mm512_storeu_pd(lanes + 8, m1);
  const double m = LargestOfLanesAndRest(lanes, static_cast<int>(std::size(lanes)), x, i, count);
  largest = m;
  at = 0;
  if (!(m > 0.0)) return;
  const __m512d target = _mm512_set1_pd(m);
  int j = 0;
  for (; j + 16 <= count; j += 16) {
    const __mmask16 hit =
        static_cast<__mmask16>(_mm512_cmp_pd_mask(MagnitudesAvx512(x + j), target, _CMP_EQ_OQ) |
                               (_mm512_cmp_pd_mask(MagnitudesAvx512(x + j + 8), target, _CMP_EQ_OQ) << 8));
    if (hit != 0) break;
  }
  at = FirstOfMagnitude(x, j, count, m);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void FirstLargestMagnitude(const double* x, int count, double& largest, int& at) {
  static const bool avx512 = CpuHasAvx512();
  if (avx512)
    FirstLargestMagnitudeAvx512(x, count, largest, at);
  else
    FirstLargestMagnitudePlain(x, count, largest, at);
}

// Bit i of the answer: x[i]·x[i+1] < 0, for i < 64; x[0 .. 64] are read.
[[gnu::target("avx512f")]] uint64_t CrossingBitsAvx512(const double* x) {
  const __m512d zero = _mm512_setzero_pd();
  uint64_t bits = 0;
  for (int i = 0; i < 64; i += 8) {
    const __m512d product = _mm512_mul_pd(_mm512_loadu_pd(x + i), _mm512_loadu_pd(x + i + 1));
    bits |= static_cast<uint64_t>(_mm512_cmp_pd_mask(product, zero, _CMP_LT_OQ)) << i;
  }
  return bits;
}

uint64_t CrossingBitsPlain(const double* x) {
  const __m128d zero = _mm_setzero_pd();
  uint64_t bits = 0;
  for (int i = 0; i < 64; i += 2) {
    const __m128d product = _mm_mul_pd(_mm_loadu_pd(x + i), _mm_loadu_pd(x + i + 1));
    bits |= static_cast<uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(product, zero))) << i;
  }
  return bits;
}

// The crossings j (x[j]·x[j+1] < 0) from 1 to n − 2 in ascending order, found 64 samples at a
// time into a bit mask, so that the scan does not branch on every sample.
class CCrossingScan {
 public:
  CCrossingScan(const double* x, int n, bool avx512) : m_x(x), m_n(n), m_base(1 - 64), m_avx512(avx512) {}
  // The next crossing; -1 when there is none.
  int Next() {
    while (m_bits == 0) {
      m_base += 64;
      if (m_base + 1 >= m_n) return -1;
      m_bits = Bits(m_base);
    }
    const int j = m_base + __builtin_ctzll(m_bits);
    m_bits &= m_bits - 1;
    return j;
  }

 private:
  // Bit i: base + i is a crossing.
  uint64_t Bits(int base) const {
    const double* x = m_x + base;
    if (base + 64 <= m_n - 1) return m_avx512 ? CrossingBitsAvx512(x) : CrossingBitsPlain(x);
    uint64_t bits = 0;
    for (int i = 0; base + i + 1 < m_n; ++i)
      if (x[i] * x[i + 1] < 0.0) bits |= uint64_t{1} << i;
    return bits;
  }

  const double* m_x;
  int m_n;
  int m_base;
  bool m_avx512;
  uint64_t m_bits = 0;
};

// The extremes of the samples first .. end − 1, the first place of each; runs of zeros are

// The smallest and the largest of x[first .. end − 1] (end > first, x[first] not NaN), NaNs
// passed over. Only the values are wanted, which are the same in whatever order the samples
// are compared; the places of the extremes are looked for only for the largest cycle.
struct PKPKRANGE {
  double low, high;
};

PKPKRANGE StretchRangePlain(const double* x, int first, int end) {
  double low = x[first], high = x[first];
  for (int j = first + 1; j < end; ++j) {
    const double v = x[j];
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  return PKPKRANGE{low, high};
}

// GCC 12 warns of an uninitialised value inside its own AVX-512 reductions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
// The same eight samples at a time (vminpd and vmaxpd keep their second operand when the
// first is NaN), the lanes past the end masked off.
[[gnu::target("avx512f")]] PKPKRANGE StretchRangeAvx512(const double* x, int first, int end) {
  __m512d low = _mm512_set1_pd(x[first]), high = low;
  for (int j = first; j < end; j += 8) {
    const __mmask8 lanes = end - j >= 8 ? __mmask8(0xff) : __mmask8((1u << (end - j)) - 1);
    const __m512d v = _mm512_maskz_loadu_pd(lanes, x + j);
    low = _mm512_mask_min_pd(low, lanes, v, low);
    high = _mm512_mask_max_pd(high, lanes, v, high);
  }
  return PKPKRANGE{_mm512_reduce_min_pd(low), _mm512_reduce_max_pd(high)};
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

PKPKRANGE StretchRange(const double* x, int first, int end, bool avx512) {
  return avx512 && end - first > 8 ? StretchRangeAvx512(x, first, end) : StretchRangePlain(x, first, end);
}

// The first j in first .. last with x[j] == value (−0 and +0 equal), which the caller knows
// to be there: the first place of an extreme, as a scan that takes a sample only when it is
// strictly beyond the extreme so far finds it.
int FirstPlaceOf(const double* x, int first, int last, double value) {
  int j = first;
  while (j < last && !(x[j] == value)) ++j;
  return j;
}

}  // namespace

void PeakToPeakAnalysis(const double* x, int n, int& nMax0PkIndex, double& dMax0Pk, double* pList,
                        int& nListCount, double& dMaxPkPk, int& nMaxPkPkMin, int& nMaxPkPkMax,
                        double dMinimum) {
  nMax0PkIndex = 0;
  dMax0Pk = 0.0;
  nListCount = 0;
  dMaxPkPk = 0.0;
  nMaxPkPkMin = nMaxPkPkMax = 0;
  if (x == nullptr || n <= 0) return;
  FirstLargestMagnitude(x, n - 1, dMax0Pk, nMax0PkIndex);

  // Each cycle runs from a crossing k over the next one (middle) to the one after (b); the
  // next cycle starts at middle, so its first two crossings are middle and b, and only its
  // last one is looked for. The extremes of the two stretches k .. middle − 1 and
  // middle .. b − 1 are found once each, so every sample is read once. A cycle's value
  // depends only on the values of its extremes (when both are zeros of either sign it is a
  // zero, which is neither kept nor the largest), so their first places are looked for only
  // when the cycle is the largest so far.
  static const bool avx512 = CpuHasAvx512();
  CCrossingScan crossings(x, n, avx512);
  int k = -1, middle = -1;
  PKPKRANGE first{};
  if (n - 1 >= 3) {
    k = crossings.Next();
    middle = k < 0 ? -1 : crossings.Next();
    if (middle >= 0) first = StretchRange(x, k, middle, avx512);
  }
  while (middle >= 0) {
    const int b = crossings.Next();
    if (b < 0) break;
    const PKPKRANGE second = StretchRange(x, middle, b, avx512);
    const double low = std::min({first.low, second.low, x[b]});
    const double high = std::max({first.high, second.high, x[b]});
    const double value = high - low;
    if (b > 0 && value > 0.001 && value > dMinimum) pList[nListCount++] = value;
    if (value > dMaxPkPk) {
      dMaxPkPk = value;
      nMaxPkPkMin = FirstPlaceOf(x, k, b, low);
      nMaxPkPkMax = FirstPlaceOf(x, k, b, high);
    }
    k = middle;
    middle = b;
    first = second;
    if (n - 1 - k < 3) break;
  }
  if (nListCount < 3) {
    dMaxPkPk = 0.0;
    nMaxPkPkMin = nMaxPkPkMax = 0;
  }
}
