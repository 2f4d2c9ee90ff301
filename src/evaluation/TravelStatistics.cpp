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

namespace {

// The first smallest and first largest sample of a stretch; the indices stay -1 while no
// sample compared below +inf or above -inf.
struct PKPKSTRETCH {
  double low = HUGE_VAL, high = -HUGE_VAL;
  int lo = -1, hi = -1;
};

// Takes the stretch's extremes into running ones where they are strictly beyond them, so
// that the first extreme of the whole run wins as in one scan over it.
void TakeStretch(const PKPKSTRETCH& s, double& low, int& lo, double& high, int& hi) {
  if (s.low < low) {
    low = s.low;
    lo = s.lo;
  }
  if (s.high > high) {
    high = s.high;
    hi = s.hi;
  }
}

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

// From j (x[j] == 0) on, the last index k with x[j + 1 .. k] all 0 and k + 2 < n, or j: a
// scan that looks at four samples at a time while all of them are 0.
int LastOfZeroRun(const double* x, int n, int j) {
  const __m128d zero = _mm_setzero_pd();
  // x[k] may be looked at while k ≤ n − 2.
  int k = j + 1;
  for (; k + 3 <= n - 2; k += 4) {
    const __m128d zeros = _mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(x + k), zero), _mm_cmpeq_pd(_mm_loadu_pd(x + k + 2), zero));
    if (_mm_movemask_pd(zeros) != 3) break;
  }
  while (k <= n - 2 && x[k] == 0.0) ++k;
  return k - 1;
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
// passed over at once (after a zero, no zero is strictly beyond the extremes).
PKPKSTRETCH StretchExtremesPlain(const double* x, int n, int first, int end) {
  double low = HUGE_VAL, high = -HUGE_VAL;
  int lo = -1, hi = -1;
  for (int j = first; j < end; ++j) {
    const double v = x[j];
    const bool below = v < low, above = v > high;
    low = below ? v : low;
    lo = below ? j : lo;
    high = above ? v : high;
    hi = above ? j : hi;
    if (v == 0.0) j = LastOfZeroRun(x, n, j);
  }
  return PKPKSTRETCH{low, high, lo, hi};
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
// The same eight samples at a time: each lane keeps its first strict extremes, and the first
// place among the lanes that hold the extreme value is the first place in the stretch (a NaN
// never compares, as in the plain scan).
[[gnu::target("avx512f")]] PKPKSTRETCH StretchExtremesAvx512(const double* x, int first, int end) {
  __m512d low = _mm512_set1_pd(HUGE_VAL), high = _mm512_set1_pd(-HUGE_VAL);
  __m512i lo = _mm512_set1_epi64(-1), hi = lo;
  __m512i at = _mm512_add_epi64(_mm512_set1_epi64(first), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
  const __m512i eight = _mm512_set1_epi64(8);
  for (int j = first; j < end; j += 8) {
    const __mmask8 lanes = end - j >= 8 ? __mmask8(0xff) : __mmask8((1u << (end - j)) - 1);
    const __m512d v = _mm512_maskz_loadu_pd(lanes, x + j);
    const __mmask8 below = _mm512_mask_cmp_pd_mask(lanes, v, low, _CMP_LT_OQ);
    const __mmask8 above = _mm512_mask_cmp_pd_mask(lanes, v, high, _CMP_GT_OQ);
    low = _mm512_mask_mov_pd(low, below, v);
    lo = _mm512_mask_mov_epi64(lo, below, at);
    high = _mm512_mask_mov_pd(high, above, v);
    hi = _mm512_mask_mov_epi64(hi, above, at);
    at = _mm512_add_epi64(at, eight);
  }
  const __m512i none = _mm512_set1_epi64(INT64_MAX);
  const double lowest = _mm512_reduce_min_pd(low), highest = _mm512_reduce_max_pd(high);
  const __mmask8 lowLanes = _mm512_cmp_pd_mask(low, _mm512_set1_pd(lowest), _CMP_EQ_OQ);
  const __mmask8 highLanes = _mm512_cmp_pd_mask(high, _mm512_set1_pd(highest), _CMP_EQ_OQ);
  PKPKSTRETCH s;
  s.lo = static_cast<int>(_mm512_reduce_min_epi64(_mm512_mask_mov_epi64(none, lowLanes, lo)));
  s.hi = static_cast<int>(_mm512_reduce_min_epi64(_mm512_mask_mov_epi64(none, highLanes, hi)));
  // Of equal values (0 and −0) the first one's.
  if (s.lo >= 0) s.low = x[s.lo];
  if (s.hi >= 0) s.high = x[s.hi];
  return s;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

PKPKSTRETCH StretchExtremes(const double* x, int n, int first, int end, bool avx512) {
  return avx512 ? StretchExtremesAvx512(x, first, end) : StretchExtremesPlain(x, n, first, end);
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
  // middle .. b − 1 are found once each, so every sample is read once.
  static const bool avx512 = CpuHasAvx512();
  CCrossingScan crossings(x, n, avx512);
  int k = -1, middle = -1;
  PKPKSTRETCH first;
  if (n - 1 >= 3) {
    k = crossings.Next();
    middle = k < 0 ? -1 : crossings.Next();
    if (middle >= 0) first = StretchExtremes(x, n, k, middle, avx512);
  }
  while (middle >= 0) {
    const int b = crossings.Next();
    if (b < 0) break;
    const PKPKSTRETCH second = StretchExtremes(x, n, middle, b, avx512);
    int lo = k, hi = k;
    double low = x[k], high = x[k];
    TakeStretch(first, low, lo, high, hi);
    TakeStretch(second, low, lo, high, hi);
    TakeStretch(PKPKSTRETCH{x[b], x[b], b, b}, low, lo, high, hi);
    const double value = high - low;
    if (b > 0 && value > 0.001 && value > dMinimum) pList[nListCount++] = value;
    if (value > dMaxPkPk) {
      dMaxPkPk = value;
      nMaxPkPkMin = lo;
      nMaxPkPkMax = hi;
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
