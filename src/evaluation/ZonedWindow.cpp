/*
 * Reduces an array of flags to runs, then uses those runs to build a shortened copy of a signal
 * window. FindFlagRuns turns sixteen flags at once into a bit mask and feeds the masks in order to
 * a collector, which joins runs across mask borders. Make walks the ascending runs over the window
 * and notes in m_pieces where each stretch of the copy came from. PlaceOf reads those notes, so it
 * answers for the latest Make only.
 */
#include "evaluation/ZonedWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <immintrin.h>

namespace {

// Bit i of the answer: flags[i] != 0, for i < 16.
uint32_t SetFlagBits16(const int32_t* flags) {
  const __m128i zero = _mm_setzero_si128();
  auto clear4 = [&](int at) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + at)), zero);
  };
  // A clear flag compares to all ones, which is −1 and survives both signed packs, so each flag
  // ends as one byte in its original order.
  const __m128i clear = _mm_packs_epi16(_mm_packs_epi32(clear4(0), clear4(4)), _mm_packs_epi32(clear4(8), clear4(12)));
  return ~static_cast<uint32_t>(_mm_movemask_epi8(clear)) & 0xffffu;
}

}  // namespace

void FindFlagRuns(const int32_t* pFlags, int count, std::vector<FLAGRUN>& runs) {
  CFlagRunCollector collector(runs);
  if (pFlags == nullptr) return;
  int i = 0;
  for (; i + 16 <= count; i += 16) collector.Take(i, SetFlagBits16(pFlags + i), 16);
  // The last count % 16 flags go singly, as a load of sixteen would read past the array.
  for (; i < count; ++i) collector.Take(i, pFlags[i] != 0 ? 1u : 0u, 1);
  collector.Finish(count);
}

int CZonedWindow::Make(const double* pSignal, int nFirst, int nEnd, const std::vector<FLAGRUN>& runs,
                       bool keepInside) {
  m_pieces.clear();
  const int count = std::max(nEnd - nFirst, 0);
  // The buffer only grows, so values beyond the returned count may be left from an earlier window.
  if (m_values.size() < static_cast<std::size_t>(count)) m_values.resize(static_cast<std::size_t>(count));
  int made = 0;
  // Samples from .. to − 1, all inside the runs or all outside them.
  auto stretch = [&](int from, int to, bool inside) {
    // A run starting at nFirst leaves an empty stretch before it, which must not add a zero that
    // stands for no sample.
    if (to <= from) return;
    m_pieces.push_back(PIECE{made, from - nFirst});
    if (inside == keepInside) {
      std::memcpy(m_values.data() + made, pSignal + from, sizeof(double) * static_cast<std::size_t>(to - from));
      made += to - from;
    } else {
      m_values[static_cast<std::size_t>(made++)] = 0.0;
    }
  };
  auto run = std::lower_bound(runs.begin(), runs.end(), nFirst,
                              [](const FLAGRUN& r, int at) { return r.nEnd <= at; });
  int at = nFirst;
  for (; run != runs.end() && run->nStart < nEnd; ++run) {
    const int start = std::max(run->nStart, nFirst), end = std::min(run->nEnd, nEnd);
    stretch(at, start, false);
    stretch(start, end, true);
    at = end;
  }
  stretch(at, nEnd, false);
  return made;
}

int CZonedWindow::PlaceOf(int index) const {
  // With window 10 .. 19, run 13 .. 14 and keepInside, the pieces are {0,0}, {1,3}, {3,5}; index 2
  // falls in the second and gives 3 + (2 − 1) = 4.
  auto next = std::upper_bound(m_pieces.begin(), m_pieces.end(), index,
                               [](int i, const PIECE& p) { return i < p.nAt; });
  if (next == m_pieces.begin()) return 0;
  const PIECE& piece = *(next - 1);
  return piece.nPlace + (index - piece.nAt);
}
