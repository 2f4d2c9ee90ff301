#pragma once
// The runs of set flags of a flag array, and windows of a signal in which only the samples
// inside (or only those outside) the runs count, the others standing for 0.
//
// The peak-to-peak analysis (PeakToPeakAnalysis) of such a window needs no more than the first
// sample of every stretch of zeros: a zero crosses with nothing, and an extreme is taken at its
// first place only, so the later zeros of a stretch change no crossing, no extreme and no
// index. CZonedWindow therefore holds the counted samples with each stretch of the others
// shrunk to a single +0 at its first place, and maps an index in that copy back into the
// window: the analysis of the copy gives every value, count and (mapped) index that the
// analysis of the whole window with those samples set to +0 gives, at the cost of the counted
// samples only.
#include <cstdint>
#include <vector>

// Samples nStart .. nEnd − 1 with their flags set.
struct FLAGRUN {
  int nStart;
  int nEnd;
};

// The runs of flags[i] != 0 in 0 .. count − 1, ascending, each as long as it goes (so that two
// runs are always apart by at least one clear flag).
void FindFlagRuns(const int32_t* pFlags, int count, std::vector<FLAGRUN>& runs);

// Collects those runs from bit masks of consecutive flags, for a loop that makes the flags.
class CFlagRunCollector {
 public:
  explicit CFlagRunCollector(std::vector<FLAGRUN>& runs) : m_runs(runs) { m_runs.clear(); }
  // Bit i of setBits (i < count ≤ 32): whether the flag at + i is set; `at` follows on from
  // the flags taken before.
  [[gnu::always_inline]] void Take(int at, uint32_t setBits, int count) {
    const uint32_t used = count >= 32 ? ~0u : (1u << count) - 1u;
    if (setBits == (m_inside ? used : 0u)) return;  // no change: the common case
    // The places where the flags leave the state of the scan (inside a run or not) are the
    // lowest bits that differ from it.
    uint32_t others = (m_inside ? ~setBits : setBits) & used;
    while (others != 0) {
      const int bit = __builtin_ctz(others);
      Change(at + bit);
      const uint32_t above = bit >= 31 ? 0u : ~0u << (bit + 1);
      others = (m_inside ? ~setBits : setBits) & used & above;
    }
  }
  // After the last flag, at end − 1.
  void Finish(int end) {
    if (m_inside) Change(end);
  }

 private:
  void Change(int at) {
    if (m_inside)
      m_runs.push_back(FLAGRUN{m_start, at});
    else
      m_start = at;
    m_inside = !m_inside;
  }
  std::vector<FLAGRUN>& m_runs;
  bool m_inside = false;
  int m_start = 0;
};

class CZonedWindow {
 public:
  // Takes signal[first .. end − 1], keeping the samples inside the runs (keepInside) or those
  // outside them; each stretch of the other samples becomes one +0. Returns the number of
  // values made.
  int Make(const double* pSignal, int nFirst, int nEnd, const std::vector<FLAGRUN>& runs, bool keepInside);
  const double* Values() const { return m_values.data(); }
  // The place in the window (0 = first) of Values()[index]; 0 for an empty window.
  int PlaceOf(int index) const;

 private:
  // Values from nAt on stand for the window's samples from nPlace on, one for one, up to the
  // next piece.
  struct PIECE {
    int nAt;
    int nPlace;
  };
  std::vector<double> m_values;
  std::vector<PIECE> m_pieces;
};
