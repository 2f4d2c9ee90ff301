// Section k of the chain works in lane k, two samples behind section k − 1: at step t lane k
// filters sample t − 2k, whose input is what lane k − 1 made two steps before. The lanes thus
// never wait for each other within a step, and a step costs one vector expression. Each lane
// computes the very expression of the one-section recursion, in the same order and without
// fused multiply-adds, so every output is the same bit for bit.
#include "evaluation/FilterSectionsSideBySide.h"

#include <bit>
#include <cstdint>

#include "evaluation/CpuFeatures.h"
#include "evaluation/IsoFilterSet.h"

namespace {

typedef double SECTIONS4 __attribute__((vector_size(32)));

struct SECTIONSTATE {
  SECTIONS4 b0, b1, b2, a1, a2;
  SECTIONS4 x1, x2, y1, y2;
};

// The inputs of step t: lane 0 takes `in`, lane k the output lane k − 1 made two steps before
// (its y2).
[[gnu::always_inline]] inline SECTIONS4 StepInputs(const SECTIONSTATE& s, double in) {
  const SECTIONS4 first = {in, in, in, in};
  return __builtin_shufflevector(first, s.y2, 0, 4, 5, 6);
}

[[gnu::always_inline]] inline SECTIONS4 SectionStep(SECTIONSTATE& s, const SECTIONS4& x) {
  const SECTIONS4 y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

// The chains of one pass: kChains signals, each through its own four sections. Only the last
// chain writes the temporary array, as the last of the chains run one after the other leaves it.
struct CHAINSPASS {
  const double* const (*pSections)[4];  // [kChains]
  double* const* pInputs;                // [kChains]
  double* const* pOutputs;               // [kChains]
  double* pTemp;
};

// The chains side by side in one loop: their recursions do not depend on each other, so the
// processor overlaps the steps of one chain with those of the others.
template <int kChains>
[[gnu::always_inline]] inline void SectionsPass(const CHAINSPASS& p, int count) {
  SECTIONSTATE s[kChains] = {};
  for (int c = 0; c < kChains; ++c)
    for (int k = 0; k < 4; ++k) {
      s[c].b0[k] = p.pSections[c][k][ISOCOEF_B0];
      s[c].b1[k] = p.pSections[c][k][ISOCOEF_B1];
      s[c].b2[k] = p.pSections[c][k][ISOCOEF_B2];
      s[c].a1[k] = p.pSections[c][k][ISOCOEF_A1];
      s[c].a2[k] = p.pSections[c][k][ISOCOEF_A2];
    }
  double* const temp = p.pTemp;
  constexpr int kLast = kChains - 1;
  // Start-up: lane k starts from rest at step 2 + 2k with its sample 2, which it reads as 0
  // as a section started from rest does; until then it stays at rest.
  int t = 2;
  for (; t < 8; ++t) {
    for (int c = 0; c < kChains; ++c) {
      SECTIONS4 x = StepInputs(s[c], t < count ? p.pInputs[c][t] : 0.0);
      for (int k = 1; k < 4; ++k)
        if (t - 2 * k == 2) x[k] = 0.0;
      const SECTIONS4 y = SectionStep(s[c], x);
      for (int k = 0; k < 4; ++k)
        if (t - 2 * k < 2) s[c].x1[k] = s[c].x2[k] = s[c].y1[k] = s[c].y2[k] = 0.0;
      // Lane 2 reaches sample 3 at step 7; lane 3 makes its sample 2 at step 8.
      if (c == kLast && t - 4 >= 3 && t - 4 < count) temp[t - 4] = y[2];
    }
  }
  for (; t < count; ++t) {
#pragma GCC unroll 4
    for (int c = 0; c < kChains; ++c) {
      const SECTIONS4 y = SectionStep(s[c], StepInputs(s[c], p.pInputs[c][t]));
      if (c == kLast) temp[t - 4] = y[2];
      p.pOutputs[c][t - 6] = y[3];
    }
  }
  // The last samples drain through the later lanes; lane 0 has nothing more to read.
  for (; t < count + 6; ++t) {
    for (int c = 0; c < kChains; ++c) {
      const SECTIONS4 y = SectionStep(s[c], StepInputs(s[c], 0.0));
      if (c == kLast && t - 4 < count) temp[t - 4] = y[2];
      p.pOutputs[c][t - 6] = y[3];
    }
  }
}

// The same pass compiled for processors with AVX (one instruction per four lanes), with
// AVX-512 (below) and for all others (two per four lanes).
template <int kChains>
[[gnu::target("avx")]] void SectionsPassAvx(const CHAINSPASS& p, int count) {
  SectionsPass<kChains>(p, count);
}

// With AVX-512's 32 vector registers, the states of several chains stay in registers.
template <int kChains>
[[gnu::target("avx512f,avx512vl")]] void SectionsPassAvx512(const CHAINSPASS& p, int count) {
  SectionsPass<kChains>(p, count);
}

template <int kChains>
void SectionsPassPlain(const CHAINSPASS& p, int count) {
  SectionsPass<kChains>(p, count);
}

template <int kChains>
void RunSectionsPass(const CHAINSPASS& p, int count) {
  static const int form = CpuHasAvx512() && __builtin_cpu_supports("avx512vl") ? 2 : CpuHasAvx() ? 1 : 0;
  if (form == 2 && kChains > 1)
    SectionsPassAvx512<kChains>(p, count);
  else if (form >= 1)
    SectionsPassAvx<kChains>(p, count);
  else
    SectionsPassPlain<kChains>(p, count);
}

}  // namespace

void ZeroFirstInputs(double* input) {
  for (int i = 0; i < 3; ++i)
    if (std::bit_cast<uint64_t>(input[i]) != 0) input[i] = 0.0;
}

void RunFourSectionsSideBySide(const double* const sections[4], double* input, double* temp, double* output,
                               int count) {
  const double* const chain[1][4] = {{sections[0], sections[1], sections[2], sections[3]}};
  RunFourSectionChainsSideBySide(chain, &input, temp, &output, 1, count);
}

void RunFourSectionChainsSideBySide(const double* const (*sections)[4], double* const* inputs, double* temp,
                                    double* const* outputs, int chains, int count) {
  for (int c = 0; c < chains; ++c) {
    ZeroFirstInputs(inputs[c]);
    for (int i = 0; i < 3; ++i) outputs[c][i] = 0.0;
  }
  for (int i = 0; i < 3; ++i) temp[i] = 0.0;
  if (count <= 2) return;
  const CHAINSPASS pass{sections, inputs, outputs, temp};
  switch (chains) {
    case 1: RunSectionsPass<1>(pass, count); break;
    case 2: RunSectionsPass<2>(pass, count); break;
    case 3: RunSectionsPass<3>(pass, count); break;
    default: RunSectionsPass<4>(pass, count); break;
  }
}
