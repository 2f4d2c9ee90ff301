// Several one-section filter chains run side by side: one signal per lane of a vector of four
// doubles, the states in registers, one pass over the samples (chains of four sections run in
// one loop, each with its sections side by side: FilterSectionsSideBySide.h). Each
// lane computes the very expression the one-signal chain computes, in the same order and
// without fused multiply-adds, so every output is the same bit for bit.
#include <cstring>

#include "evaluation/CpuFeatures.h"
#include "evaluation/FilterSectionsSideBySide.h"
#include "evaluation/IsoFilterSet.h"

namespace {

typedef double LANES4 __attribute__((vector_size(32)));

// The runs of one pass: up to four signals with the section of their chains.
struct LANEPASS {
  const double* const* pInputs;  // [kLanes]
  double* const* pOutputs;       // [kLanes]
  LANES4 b0, b1, b2, a1, a2;
};

// y[i] = b0·x[i] + b1·x[i−1] + b2·x[i−2] − a1·y[i−1] − a2·y[i−2] for i = 2 .. count−1 in
// every lane, from rest.
// The arrays are held in local copies, so that the lanes' loads and stores unroll with the
// pointers in registers.
template <int kLanes>
[[gnu::always_inline]] inline void LanePass(const LANEPASS& p, int count) {
  const double* inputs[kLanes];
  double* outputs[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    inputs[l] = p.pInputs[l];
    outputs[l] = p.pOutputs[l];
  }
  const LANES4 b0 = p.b0, b1 = p.b1, b2 = p.b2, a1 = p.a1, a2 = p.a2;
  LANES4 x1 = {}, x2 = {}, y1 = {}, y2 = {};
  for (int i = 2; i < count; ++i) {
    LANES4 x = {};
#pragma GCC unroll 4
    for (int l = 0; l < kLanes; ++l) x[l] = inputs[l][i];
    const LANES4 y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
#pragma GCC unroll 4
    for (int l = 0; l < kLanes; ++l) outputs[l][i] = y[l];
  }
}

// The same pass compiled twice: for processors with AVX (one instruction per four lanes) and
// for all others (two per four lanes).
template <int kLanes>
[[gnu::target("avx")]] void LanePassAvx(const LANEPASS& p, int count) {
  LanePass<kLanes>(p, count);
}

template <int kLanes>
void LanePassPlain(const LANEPASS& p, int count) {
  LanePass<kLanes>(p, count);
}

template <int kLanes>
void RunLanePass(const LANEPASS& p, int count) {
  static const bool avx = CpuHasAvx();
  if (avx)
    LanePassAvx<kLanes>(p, count);
  else
    LanePassPlain<kLanes>(p, count);
}

// The sections per chain (1 or 4) when the runs can share one pass, else 0: at most four, all
// known, of one length, non-null arrays, no output that is an input or the temporary array, and
// no input that is the temporary array.
int SectionsSideBySide(const FILTERCHAINRUN* pRuns, int nRuns, const double* pTemp, const ISOFILTERSET& set,
                       int count) {
  if (nRuns < 1 || nRuns > 4 || count < 0 || pTemp == nullptr) return 0;
  int sections = 0;
  for (int r = 0; r < nRuns; ++r) {
    const double* chain[4];
    const int n = FilterChainSections(set, pRuns[r].pszChain, chain);
    if (n < 0 || (sections != 0 && n != sections)) return 0;
    sections = n;
    if (pRuns[r].pInput == nullptr || pRuns[r].pOutput == nullptr || pRuns[r].pOutput == pTemp ||
        pRuns[r].pInput == pTemp)
      return 0;
    for (int o = 0; o < nRuns; ++o)
      if (pRuns[r].pOutput == pRuns[o].pInput || (o != r && pRuns[r].pOutput == pRuns[o].pOutput)) return 0;
  }
  return sections == 1 || sections == 4 ? sections : 0;
}

}  // namespace

int ApplyFilterChains(const FILTERCHAINRUN* pRuns, int nRuns, double* pTemp, const ISOFILTERSET& set,
                      int count) {
  const int sections = SectionsSideBySide(pRuns, nRuns, pTemp, set, count);
  if (sections == 0) {
    for (int r = 0; r < nRuns; ++r)
      if (ApplyFilterChain(pRuns[r].pInput, pTemp, pRuns[r].pOutput, set, count, pRuns[r].pszChain) != 0)
        return r;
    return -1;
  }
  if (sections == 4) {
    // Chains of four sections: each with its sections side by side, the chains in one loop.
    const double* chains[4][4];
    double* inputs[4];
    double* outputs[4];
    for (int r = 0; r < nRuns; ++r) {
      FilterChainSections(set, pRuns[r].pszChain, chains[r]);
      inputs[r] = pRuns[r].pInput;
      outputs[r] = pRuns[r].pOutput;
    }
    RunFourSectionChainsSideBySide(chains, inputs, pTemp, outputs, nRuns, count);
    return -1;
  }
  const double* inputs[4];
  double* outputs[4];
  LANEPASS pass{inputs, outputs, {}, {}, {}, {}, {}};
  for (int r = 0; r < nRuns; ++r) {
    const double* chain[4];
    FilterChainSections(set, pRuns[r].pszChain, chain);
    pass.b0[r] = chain[0][ISOCOEF_B0];
    pass.b1[r] = chain[0][ISOCOEF_B1];
    pass.b2[r] = chain[0][ISOCOEF_B2];
    pass.a1[r] = chain[0][ISOCOEF_A1];
    pass.a2[r] = chain[0][ISOCOEF_A2];
    inputs[r] = pRuns[r].pInput;
    outputs[r] = pRuns[r].pOutput;
    // Every stage starts from rest, as in ApplyFilterChain.
    ZeroFirstInputs(pRuns[r].pInput);
    for (int i = 0; i < 3; ++i) pRuns[r].pOutput[i] = 0.0;
  }
  switch (nRuns) {
    case 1: RunLanePass<1>(pass, count); break;
    case 2: RunLanePass<2>(pass, count); break;
    case 3: RunLanePass<3>(pass, count); break;
    default: RunLanePass<4>(pass, count); break;
  }
  return -1;
}
