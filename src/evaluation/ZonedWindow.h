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
