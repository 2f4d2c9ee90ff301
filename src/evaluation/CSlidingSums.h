#pragma once
// Running sums over a window that slides one sample at a time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "evaluation/SlidingSumRows.h"
#include "evaluation/StepsOnThreads.h"

// Visits every window [p, p + length) for p = first .. last with the sums of its terms.
// The terms are taken relative to references (a window mean, say) that anchor(p) makes;
// every few window lengths the references are renewed and the sums rebuilt from scratch,
// so that a drifting offset never makes the sums cancel. Cost: O((last − first) + length).
//   anchor(p)               the references (any copyable value) from window p
//   fill(rows, j, count, refs)  writes the K terms of the samples j .. j + count − 1 relative
//                           to the references, those of sample j + i at rows[i·RowWidth(K) + k]
//                           (the padding of a row stays 0)
//   visit(p, count, sums, refs)  uses the sums of the windows p .. p + count − 1 (count at
//                           most kSlideBlock): those of window p + i are sums[i·RowWidth(K) + k],
//                           k < K; answers how many of them it took in order before the walk
//                           has to end (count: go on)
// The sums are those of CSlidingSums fed term by term. The walk takes the windows in blocks:
// the terms of a block's samples are prepared first, then the sums are stepped over them in
// vector registers (SlidingSumRows.h), then the block is visited, so that the visit too can
// work on several windows at once.
// The walk starts afresh at every renewal, so the stretches between renewals do not depend on
// each other: long walks are cut there into parts that run on threads of their own, each
// visiting its windows in order, with the same sums as one walk. Returns the first window the
// visit did not take, else last + 1; windows after that one may have been visited by a later
// part.
constexpr long kSlideBlock = 128;

// Windows from one renewal of the references to the next, for windows of `length` samples.
constexpr long SlidePeriod(long length) { return 4 * length + 64 + 1; }

template <std::size_t K, class Anchor, class Fill, class Visit>
long SlideWindow(long first, long last, long length, Anchor&& anchor, Fill&& fill,
                 Visit&& visit) {
  constexpr std::size_t kWidth = slidingrows::RowWidth(K);
  constexpr long kBlock = kSlideBlock;
  const long period = SlidePeriod(length);
  // The terms of each sample are made once: the rows of the samples in the window and of the
  // block about to enter it stay in a ring, where the sample leaving the window is found again.
  // Sample j of a stretch from `start` lies in row (j − start) mod ringRows; the rows a block
  // adds overwrite only samples that have left the window before the block's first step.
  const long ringRows = length + kBlock;
  auto walk = [&](long from, long to) {
    // The ring of term rows (the padding stays 0) and the rows of sums of one block.
    std::vector<double> ring(static_cast<std::size_t>(ringRows) * kWidth, 0.0);
    alignas(32) double sums[kBlock * kWidth];
    for (long start = from; start <= to; start += period) {
      const auto refs = anchor(start);
      slidingrows::STATE<kWidth> state;
      for (long j = start; j < start + length; j += kBlock) {
        const long count = std::min(kBlock, start + length - j);
        double* rows = ring.data() + (j - start) * kWidth;
        fill(rows, j, count, refs);
        slidingrows::AddRows(state, rows, count);
      }
      for (std::size_t k = 0; k < kWidth; ++k) sums[k] = state.sum[k] + state.comp[k];
      if (visit(start, 1L, static_cast<const double*>(sums), refs) < 1) return start;
      const long end = std::min(to, start + period - 1);
      long leaving = 0;               // ring row of sample p − 1
      long entering = length % ringRows;  // ring row of sample p + length − 1
      for (long p = start + 1; p <= end;) {
        const long count = std::min({kBlock, end - p + 1, ringRows - leaving, ringRows - entering});
        double* added = ring.data() + entering * kWidth;
        fill(added, p + length - 1, count, refs);
        slidingrows::SlideRows(state, ring.data() + leaving * kWidth, added, sums, count);
        const long done = visit(p, count, static_cast<const double*>(sums), refs);
        if (done < count) return p + done;
        p += count;
        leaving = (leaving + count) % ringRows;
        entering = (entering + count) % ringRows;
      }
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
