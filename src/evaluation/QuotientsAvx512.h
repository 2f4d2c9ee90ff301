#pragma once
// Quotients in the eight lanes of an AVX-512 vector without the divider, each the value the
// division gives, for loops whose divisions by one divisor held up the rest.
#include <immintrin.h>

// a / b lane by lane, rounded as the division rounds it: with y = 1 / b rounded, q = a·y lies
// within an ulp of a / b, the remainder a − q·b is exact in a fused multiply-add, and
// q + remainder·y, rounded once, is the rounded quotient (Markstein's theorem). Lanes where a
// is 0 (whose sign the steps would lose), very small or very large (where the remainder might
// not be exact) or not finite take the division. b must be positive and of normal size.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d QuotientsAvx512(__m512d a, __m512d b, __m512d y) {
  const __m512d q = _mm512_mul_pd(a, y);
  const __m512d quotient = _mm512_fmadd_pd(_mm512_fnmadd_pd(q, b, a), y, q);
  const __m512d magnitude = _mm512_abs_pd(a);
  const __mmask8 exact = _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(0x1p-900), _CMP_GE_OQ) &
                         _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(0x1p900), _CMP_LE_OQ);
  if (exact == 0xFF) return quotient;
  return _mm512_mask_div_pd(quotient, static_cast<__mmask8>(~exact), a, b);
}
