#pragma once
// Running sums over a window that slides one sample at a time.
#include <array>
#include <cmath>
#include <cstddef>

// K sums kept with Neumaier compensation: removing a term that was added earlier leaves an
// error of a few ulps of the current sum, not of the largest sum the window ever held.
template <std::size_t K>
class CSlidingSums {
 public:
  using TERMS = std::array<double, K>;

  void Clear() {
    m_sum.fill(0.0);
    m_comp.fill(0.0);
  }
  void Add(const TERMS& t) {
    for (std::size_t k = 0; k < K; ++k) Accumulate(k, t[k]);
  }
  void Remove(const TERMS& t) {
    for (std::size_t k = 0; k < K; ++k) Accumulate(k, -t[k]);
  }
  double Sum(std::size_t k) const { return m_sum[k] + m_comp[k]; }

 private:
  // The larger and the smaller operand by magnitude are picked by selection, not by a branch:
  // which is larger changes from sample to sample, and a mispredicted branch costs more than
  // the whole step.
  void Accumulate(std::size_t k, double v) {
    const double s = m_sum[k];
    const double t = s + v;
    const bool sLarger = std::fabs(s) >= std::fabs(v);
    const double larger = sLarger ? s : v;
    const double smaller = sLarger ? v : s;
    m_comp[k] += (larger - t) + smaller;
    m_sum[k] = t;
  }

  std::array<double, K> m_sum{};
  std::array<double, K> m_comp{};
};

// Visits every window [p, p + length) for p = first .. last with the sums of its terms.
// The terms are taken relative to references (a window mean, say) that anchor(p) sets;
// every few window lengths the references are renewed and the sums rebuilt from scratch,
// so that a drifting offset never makes the sums cancel. Cost: O((last − first) + length).
//   anchor(p)          sets the references from window p
//   terms(j)           the K terms of sample j relative to the references
//   visit(p, sums)     uses the sums of window p; returning false ends the walk
template <std::size_t K, class Anchor, class Terms, class Visit>
void SlideWindow(long first, long last, long length, Anchor&& anchor, Terms&& terms,
                 Visit&& visit) {
  CSlidingSums<K> sums;
  const long reanchor = 4 * length + 64;
  long since = reanchor;
  for (long p = first; p <= last; ++p) {
    if (since >= reanchor) {
      anchor(p);
      sums.Clear();
      for (long j = p; j < p + length; ++j) sums.Add(terms(j));
      since = 0;
    } else {
      sums.Remove(terms(p - 1));
      sums.Add(terms(p + length - 1));
      ++since;
    }
    if (!visit(p, static_cast<const CSlidingSums<K>&>(sums))) return;
  }
}
