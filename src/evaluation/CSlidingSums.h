#pragma once
// Running sums over a window that slides one sample at a time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "evaluation/StepsOnThreads.h"

// K sums kept with Neumaier compensation: removing a term that was added earlier leaves an
// error of a few ulps of the current sum, not of the largest sum the window ever held.
// Each step adds the rounding error of sum + term to the compensation. Neumaier's form finds
// it by subtracting the rounded sum from the operand of larger magnitude; Knuth's two-sum,
// used here, finds the same error without asking which operand is larger: both give the error
// exactly (it is a double, the one that sum + term lost), so the sums stay the same bit for bit,
// while a comparison and two selections per step fall away. The sums go two by two through the
// lanes of a vector (each lane computes exactly what a scalar would), so that they stay in
// registers while the window slides.
template <std::size_t K>
class CSlidingSums {
 public:
  using TERMS = std::array<double, K>;

  void Clear() {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) m_sum[j] = m_comp[j] = PAIR{0.0, 0.0};
  }
  void Add(const TERMS& t) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) Accumulate(j, Pair(t, j));
  }
  void Remove(const TERMS& t) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) Accumulate(j, -Pair(t, j));
  }
  double Sum(std::size_t k) const { return m_sum[k / 2][k % 2] + m_comp[k / 2][k % 2]; }

 private:
  using PAIR = double __attribute__((vector_size(16)));
  static constexpr std::size_t kVectors = (K + 1) / 2;

  // Terms 2j and 2j + 1 (0 beyond the last).
  static PAIR Pair(const TERMS& t, std::size_t j) {
    return PAIR{t[2 * j], 2 * j + 1 < K ? t[2 * j + 1] : 0.0};
  }

  void Accumulate(std::size_t j, PAIR v) {
    const PAIR s = m_sum[j];
    const PAIR t = s + v;
    const PAIR vPart = t - s;
    const PAIR sPart = t - vPart;
    m_comp[j] += (s - sPart) + (v - vPart);
    m_sum[j] = t;
  }

  PAIR m_sum[kVectors] = {};
  PAIR m_comp[kVectors] = {};
};

// Visits every window [p, p + length) for p = first .. last with the sums of its terms.
// The terms are taken relative to references (a window mean, say) that anchor(p) makes;
// every few window lengths the references are renewed and the sums rebuilt from scratch,
// so that a drifting offset never makes the sums cancel. Cost: O((last − first) + length).
//   anchor(p)               the references (any copyable value) from window p
//   terms(j, refs)          the K terms of sample j relative to the references
//   visit(p, sums, refs)    uses the sums of window p; returning false ends the walk
// The walk starts afresh at every renewal, so the stretches between renewals do not depend on
// each other: long walks are cut there into parts that run on threads of their own, each
// visiting its windows in order, with the same sums as one walk. Returns the first p whose
// visit answered false, else last + 1; windows after that p may have been visited by a
// later part.
template <std::size_t K, class Anchor, class Terms, class Visit>
long SlideWindow(long first, long last, long length, Anchor&& anchor, Terms&& terms,
                 Visit&& visit) {
  const long period = 4 * length + 64 + 1;  // windows from one renewal to the next
  auto walk = [&](long from, long to) {
    CSlidingSums<K> sums;
    auto refs = anchor(from);
    long since = period;
    for (long p = from; p <= to; ++p) {
      if (since >= period) {
        refs = anchor(p);
        sums.Clear();
        for (long j = p; j < p + length; ++j) sums.Add(terms(j, refs));
        since = 1;
      } else {
        sums.Remove(terms(p - 1, refs));
        sums.Add(terms(p + length - 1, refs));
        ++since;
      }
      if (!visit(p, static_cast<const CSlidingSums<K>&>(sums), refs)) return p;
    }
    return to + 1;
  };
  if (last < first) return last + 1;
  // A part of at least kPeriodsPerPart stretches is worth a thread.
  constexpr long kPeriodsPerPart = 16;
  const long periods = (last - first) / period + 1;
  const long parts = std::min<long>(AvailableProcessors(), periods / kPeriodsPerPart);
  if (parts <= 1) return walk(first, last);
  std::vector<long> stops(static_cast<std::size_t>(parts));
  ForEachOnThreads(static_cast<int>(parts), static_cast<int>(parts), [&](int, int part) {
    const long from = first + periods * part / parts * period;
    const long to = std::min(last, first + periods * (part + 1) / parts * period - 1);
    stops[part] = walk(from, to);
    if (stops[part] == to + 1) stops[part] = last + 1;
  });
  return *std::min_element(stops.begin(), stops.end());
}
