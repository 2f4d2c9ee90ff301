// Several filter chains of the same length run side by side: one signal per lane of a vector
// of four doubles, the states of all sections in registers, one pass over the samples. Each
// lane computes the very expression the one-signal chain computes, in the same order and
// without fused multiply-adds, so every output is the same bit for bit.
#include <cstring>

#include "evaluation/CpuFeatures.h"
#include "evaluation/IsoFilterSet.h"

namespace {

typedef double LANES4 __attribute__((vector_size(32)));

// The runs of one pass: up to four signals with the sections of their chains.
struct LANEPASS {
  const double* const* pInputs;  // [kLanes]
  double* const* pOutputs;       // [kLanes]
  double* pTemp;                 // the output of the section before the last, of the last lane
  LANES4 b0[4], b1[4], b2[4], a1[4], a2[4];
};

// Sample i through every section of every lane; `fromRest`: sample 2, which the next section
// reads as 0 (it starts from rest).
template <int kSections, int kLanes, bool fromRest>
[[gnu::always_inline]] inline void LaneSample(const LANEPASS& p, int i, LANES4* x1, LANES4* x2, LANES4* y1,
                                              LANES4* y2) {
  LANES4 v = {};
  for (int l = 0; l < kLanes; ++l) v[l] = p.pInputs[l][i];
  LANES4 beforeLast = {};
  for (int k = 0; k < kSections; ++k) {
    const LANES4 y = p.b0[k] * v + p.b1[k] * x1[k] + p.b2[k] * x2[k] - p.a1[k] * y1[k] - p.a2[k] * y2[k];
    x2[k] = x1[k];
    x1[k] = v;
    y2[k] = y1[k];
    y1[k] = y;
    if (k == kSections - 2) beforeLast = y;
    v = fromRest && k < kSections - 1 ? LANES4{} : y;
  }
  for (int l = 0; l < kLanes; ++l) p.pOutputs[l][i] = v[l];
  if (kSections >= 2 && !fromRest) p.pTemp[i] = beforeLast[kLanes - 1];
}

template <int kSections, int kLanes>
[[gnu::always_inline]] inline void LanePass(const LANEPASS& p, int count) {
  LANES4 x1[kSections] = {}, x2[kSections] = {}, y1[kSections] = {}, y2[kSections] = {};
  if (count > 2) LaneSample<kSections, kLanes, true>(p, 2, x1, x2, y1, y2);
  for (int i = 3; i < count; ++i) LaneSample<kSections, kLanes, false>(p, i, x1, x2, y1, y2);
}

// The same pass compiled twice: for processors with AVX (one instruction per four lanes) and
// for all others (two per four lanes).
template <int kSections, int kLanes>
[[gnu::target("avx")]] void LanePassAvx(const LANEPASS& p, int count) {
  LanePass<kSections, kLanes>(p, count);
}

template <int kSections, int kLanes>
void LanePassPlain(const LANEPASS& p, int count) {
  LanePass<kSections, kLanes>(p, count);
}

template <int kSections, int kLanes>
void RunLanePass(const LANEPASS& p, int count) {
  static const bool avx = CpuHasAvx();
  if (avx)
    LanePassAvx<kSections, kLanes>(p, count);
  else
    LanePassPlain<kSections, kLanes>(p, count);
}

template <int kSections>
void RunLanePassOf(const LANEPASS& p, int lanes, int count) {
  switch (lanes) {
    case 1: RunLanePass<kSections, 1>(p, count); break;
    case 2: RunLanePass<kSections, 2>(p, count); break;
    case 3: RunLanePass<kSections, 3>(p, count); break;
    default: RunLanePass<kSections, 4>(p, count); break;
  }
}

// True when the runs can share one pass: at most four, all known, of one length (1 or 4
// sections), non-null arrays, and no output that is an input or the temporary array.
bool CanRunSideBySide(const FILTERCHAINRUN* pRuns, int nRuns, const double* pTemp, const ISOFILTERSET& set,
                      int count) {
  if (nRuns < 1 || nRuns > 4 || count < 0 || pTemp == nullptr) return false;
  int sections = 0;
  for (int r = 0; r < nRuns; ++r) {
    const double* chain[4];
    const int n = FilterChainSections(set, pRuns[r].pszChain, chain);
    if (n < 0 || (sections != 0 && n != sections)) return false;
    sections = n;
    if (pRuns[r].pInput == nullptr || pRuns[r].pOutput == nullptr || pRuns[r].pOutput == pTemp) return false;
    for (int o = 0; o < nRuns; ++o)
      if (pRuns[r].pOutput == pRuns[o].pInput || (o != r && pRuns[r].pOutput == pRuns[o].pOutput)) return false;
  }
  return sections == 1 || sections == 4;
}

}  // namespace

int ApplyFilterChains(const FILTERCHAINRUN* pRuns, int nRuns, double* pTemp, const ISOFILTERSET& set,
                      int count) {
  if (!CanRunSideBySide(pRuns, nRuns, pTemp, set, count)) {
    for (int r = 0; r < nRuns; ++r)
      if (ApplyFilterChain(pRuns[r].pInput, pTemp, pRuns[r].pOutput, set, count, pRuns[r].pszChain) != 0)
        return r;
    return -1;
  }
  const double* inputs[4];
  double* outputs[4];
  LANEPASS pass{inputs, outputs, pTemp, {}, {}, {}, {}, {}};
  int sections = 0;
  for (int r = 0; r < nRuns; ++r) {
    const double* chain[4];
    sections = FilterChainSections(set, pRuns[r].pszChain, chain);
    for (int k = 0; k < sections; ++k) {
      pass.b0[k][r] = chain[k][ISOCOEF_B0];
      pass.b1[k][r] = chain[k][ISOCOEF_B1];
      pass.b2[k][r] = chain[k][ISOCOEF_B2];
      pass.a1[k][r] = chain[k][ISOCOEF_A1];
      pass.a2[k][r] = chain[k][ISOCOEF_A2];
    }
    inputs[r] = pRuns[r].pInput;
    outputs[r] = pRuns[r].pOutput;
    // Every stage starts from rest, as in ApplyFilterChain.
    for (int i = 0; i < 3; ++i) {
      pRuns[r].pInput[i] = 0.0;
      pRuns[r].pOutput[i] = 0.0;
      if (sections >= 2) pTemp[i] = 0.0;
    }
  }
  if (sections == 1)
    RunLanePassOf<1>(pass, nRuns, count);
  else
    RunLanePassOf<4>(pass, nRuns, count);
  return -1;
}
