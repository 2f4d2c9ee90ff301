#include "evaluation/TravelStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <emmintrin.h>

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

void ComputeA95(const double* pValues, int count, double& dA95, double& dPeak) {
  if (pValues == nullptr || count <= 2) {
    dA95 = 0.0;
    return;
  }
  // A stable sort by magnitude puts every element where the bubble passes of the definition
  // (swapping only strictly larger magnitudes) leave it: the element at position k is the
  // k-th smallest by magnitude and then by position, which a selection finds without
  // sorting the rest. Magnitude and position go together into the keys of the selection, so
  // that it compares without reading the values again.
  struct KEY {
    double magnitude;
    int position;
  };
  const auto before = [](const KEY& a, const KEY& b) {
    return a.magnitude < b.magnitude || (a.magnitude == b.magnitude && a.position < b.position);
  };
  std::vector<KEY> keys(static_cast<size_t>(count));
  bool nan = false;
  for (int i = 0; i < count; ++i) {
    keys[static_cast<size_t>(i)] = KEY{std::fabs(pValues[i]), i};
    nan = nan || std::isnan(keys[static_cast<size_t>(i)].magnitude);
  }
  const int index = static_cast<int>(0.95 * static_cast<double>(count)) - 1;
  if (!nan) {
    // Magnitude, then position, orders the keys totally: the selected key and the largest one
    // (which lies at or after it) are the same whatever way the selection takes.
    std::nth_element(keys.begin(), keys.begin() + index, keys.end(), before);
    dA95 = pValues[keys[static_cast<size_t>(index)].position];
    dPeak = pValues[std::max_element(keys.begin() + index, keys.end(), before)->position];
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

// First index j ≥ from with x[j]·x[j+1] < 0; -1 when there is none.
int NextCrossing(const double* x, int n, int from) {
  for (int j = from; j + 1 < n; ++j)
    if (x[j] * x[j + 1] < 0.0) return j;
  return -1;
}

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

// The largest |x[i]| over i < count (NaNs skipped) and the first i where it lies; 0 and 0 when
// none is above 0. The largest value is found four samples at a time (maxpd skips a NaN as
// the comparison |x| > largest does), then its first place, also four samples at a time.
void FirstLargestMagnitude(const double* x, int count, double& largest, int& at) {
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
  double m = 0.0;
  for (const double lane : lanes) m = std::max(m, lane);
  for (; i < count; ++i)
    if (std::fabs(x[i]) > m) m = std::fabs(x[i]);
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
  for (; j < count; ++j)
    if (std::fabs(x[j]) == m) {
      at = j;
      return;
    }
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

// From `from` on, the next crossing j > from (x[j]·x[j+1] < 0; -1 when there is none) and the
// extremes of the samples from .. j − 1, found in the same pass.
int CrossingWithStretch(const double* x, int n, int from, PKPKSTRETCH& s) {
  s = PKPKSTRETCH{};
  double low = HUGE_VAL, high = -HUGE_VAL;
  int lo = -1, hi = -1;
  for (int j = from; j + 1 < n; ++j) {
    const double v = x[j];
    if (j > from && v * x[j + 1] < 0.0) {
      s = PKPKSTRETCH{low, high, lo, hi};
      return j;
    }
    if (v < low) {
      low = v;
      lo = j;
    }
    if (v > high) {
      high = v;
      hi = j;
    }
    // The zeros that follow a zero change nothing: a product with a zero is no crossing,
    // and a zero is no longer strictly beyond the extremes once one was taken. Zone
    // analyses see long runs of them.
    if (v == 0.0) j = LastOfZeroRun(x, n, j);
  }
  return -1;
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
  // last one is searched. The extremes of the two stretches k .. middle − 1 and
  // middle .. b − 1 come from the searches, so every sample is read once.
  int position = 0;
  int k = -1, middle = -1;
  PKPKSTRETCH first, second;
  while (n - 1 - position >= 3) {
    // A crossing at position 0 does not start a cycle.
    if (middle < 0) {
      k = NextCrossing(x, n, std::max(position, 1));
      if (k < 0) break;
      middle = CrossingWithStretch(x, n, k, first);
      if (middle < 0) break;
    }
    const int b = CrossingWithStretch(x, n, middle, second);
    if (b < 0) break;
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
    position = middle;
    k = middle;
    middle = b;
    first = second;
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
    int peakIndex = r.nRestStart;
    double peak = 0.0;
    for (int i = r.nRestStart; i < r.nRestEnd; ++i)
      if (std::fabs(v[i]) > std::fabs(peak)) {
        peak = v[i];
        peakIndex = i;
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

int FindActiveRange(const double* pValues, int count, int& nFirst, int& nLast, double fraction) {
  nFirst = nLast = 0;
  if (pValues == nullptr || count <= 0) return -1;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += pValues[i];
  const double sign = sum < 0.0 ? -1.0 : 1.0;
  const int peak = FirstIndexOfLargest(pValues, count, sum < 0.0 ? RANKBY::NegatedValue : RANKBY::Value);
  const double threshold = sign * pValues[peak] * fraction;
  nFirst = nLast = peak;
  for (int i = 0; i < count; ++i)
    if (sign * pValues[i] > threshold) {
      nFirst = i;
      break;
    }
  for (int i = count - 1; i >= 0; --i)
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
  long i = 0;
  while (i < count) {
    if (!(std::fabs(pSignal[i]) > params.dJerkZoneThreshold)) {
      ++i;
      continue;
    }
    long end = i;
    while (end < count && std::fabs(pSignal[end]) > params.dJerkZoneThreshold) ++end;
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
