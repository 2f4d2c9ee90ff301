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

[[gnu::always_inline]] inline void SectionsPass(const double* const sections[4], double* input, double* temp,
                                                double* output, int count) {
  SECTIONSTATE s = {};
  for (int k = 0; k < 4; ++k) {
    s.b0[k] = sections[k][ISOCOEF_B0];
    s.b1[k] = sections[k][ISOCOEF_B1];
    s.b2[k] = sections[k][ISOCOEF_B2];
    s.a1[k] = sections[k][ISOCOEF_A1];
    s.a2[k] = sections[k][ISOCOEF_A2];
  }
  // Start-up: lane k starts from rest at step 2 + 2k with its sample 2, which it reads as 0
  // as a section started from rest does; until then it stays at rest.
  int t = 2;
  for (; t < 8; ++t) {
    SECTIONS4 x = StepInputs(s, t < count ? input[t] : 0.0);
    for (int k = 1; k < 4; ++k)
      if (t - 2 * k == 2) x[k] = 0.0;
    const SECTIONS4 y = SectionStep(s, x);
    for (int k = 0; k < 4; ++k)
      if (t - 2 * k < 2) s.x1[k] = s.x2[k] = s.y1[k] = s.y2[k] = 0.0;
    // Lane 2 reaches sample 3 at step 7; lane 3 makes its sample 2 at step 8.
    if (t - 4 >= 3 && t - 4 < count) temp[t - 4] = y[2];
  }
  for (; t < count; ++t) {
    const SECTIONS4 y = SectionStep(s, StepInputs(s, input[t]));
    temp[t - 4] = y[2];
    output[t - 6] = y[3];
  }
  // The last samples drain through the later lanes; lane 0 has nothing more to read.
  for (; t < count + 6; ++t) {
    const SECTIONS4 y = SectionStep(s, StepInputs(s, 0.0));
    if (t - 4 < count) temp[t - 4] = y[2];
    output[t - 6] = y[3];
  }
}

[[gnu::target("avx")]] void SectionsPassAvx(const double* const sections[4], double* input, double* temp,
                                            double* output, int count) {
  SectionsPass(sections, input, temp, output, count);
}

void SectionsPassPlain(const double* const sections[4], double* input, double* temp, double* output, int count) {
  SectionsPass(sections, input, temp, output, count);
}

}  // namespace

void ZeroFirstInputs(double* input) {
  for (int i = 0; i < 3; ++i)
    if (std::bit_cast<uint64_t>(input[i]) != 0) input[i] = 0.0;
}

void RunFourSectionsSideBySide(const double* const sections[4], double* input, double* temp, double* output,
                               int count) {
  ZeroFirstInputs(input);
  for (int i = 0; i < 3; ++i) temp[i] = output[i] = 0.0;
  if (count <= 2) return;
  static const bool avx = CpuHasAvx();
  if (avx)
    SectionsPassAvx(sections, input, temp, output, count);
  else
    SectionsPassPlain(sections, input, temp, output, count);
}
