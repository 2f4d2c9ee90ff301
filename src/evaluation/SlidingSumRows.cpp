/*
 * Keeps running sums of W columns at once, over rows of W doubles, together with the rounding
 * error each sum has gathered. AddRows folds rows into a state; SlideRows takes one row out and
 * one in per step and writes the totals after each step. The state is read at the start of a call
 * and written back at its end, so a later call continues from it. The CPU check picks vectors of
 * four or two doubles, and both run the same operations per column.
 */
#include "evaluation/SlidingSumRows.h"

#include <cstring>

#include "evaluation/CpuFeatures.h"

namespace slidingrows {
namespace {

typedef double ROWPAIR __attribute__((vector_size(16)));
typedef double ROWQUAD __attribute__((vector_size(32)));

// Knuth's two-sum: the rounding error of s + v goes exactly into the compensation.
template <class VECTOR>
[[gnu::always_inline]] inline void TwoSumStep(VECTOR& s, VECTOR& c, VECTOR v) {
  // Holds for either order of magnitude of s and v, but only if the compiler keeps this order of
  // operations. With s = 1e16 and v = 1, t stays 1e16, vPart is 0, and the lost 1 lands in c.
  const VECTOR t = s + v;
  const VECTOR vPart = t - s;
  const VECTOR sPart = t - vPart;
  c += (s - sPart) + (v - vPart);
  s = t;
}

template <class VECTOR, std::size_t W>
struct LANES {
  // W must be a multiple of the vector's lanes: W = 8 gives four pairs or two quads.
  static constexpr std::size_t kVectors = W / (sizeof(VECTOR) / sizeof(double));
  VECTOR s[kVectors], c[kVectors];

  [[gnu::always_inline]] explicit LANES(const STATE<W>& state) {
    std::memcpy(s, state.sum, sizeof s);
    std::memcpy(c, state.comp, sizeof c);
  }
  [[gnu::always_inline]] void Store(STATE<W>& state) const {
    std::memcpy(state.sum, s, sizeof s);
    std::memcpy(state.comp, c, sizeof c);
  }
  // memcpy lets row have any alignment, which dereferencing a VECTOR pointer would not.
  [[gnu::always_inline]] static VECTOR Load(const double* row, std::size_t v) {
    VECTOR x;
    std::memcpy(&x, row + v * (sizeof(VECTOR) / sizeof(double)), sizeof x);
    return x;
  }
};

template <class VECTOR, std::size_t W>
[[gnu::always_inline]] inline void AddRowsOf(STATE<W>& state, const double* rows, long count) {
  LANES<VECTOR, W> l(state);
  for (long i = 0; i < count; ++i) {
#pragma GCC unroll 8
    for (std::size_t v = 0; v < l.kVectors; ++v) TwoSumStep(l.s[v], l.c[v], l.Load(rows + i * W, v));
  }
  l.Store(state);
}

template <class VECTOR, std::size_t W>
[[gnu::always_inline]] inline void SlideRowsOf(STATE<W>& state, const double* removed, const double* added,
                                               double* sums, long count) {
  LANES<VECTOR, W> l(state);
  for (long i = 0; i < count; ++i) {
#pragma GCC unroll 8
    // Removal is the addition of the negated row, so its rounding error is compensated too.
    for (std::size_t v = 0; v < l.kVectors; ++v) TwoSumStep(l.s[v], l.c[v], -l.Load(removed + i * W, v));
#pragma GCC unroll 8
    for (std::size_t v = 0; v < l.kVectors; ++v) TwoSumStep(l.s[v], l.c[v], l.Load(added + i * W, v));
#pragma GCC unroll 8
    for (std::size_t v = 0; v < l.kVectors; ++v) {
      // The corrected total goes only to the output; s and c stay separate, so the correction
      // carries on into later steps.
      const VECTOR total = l.s[v] + l.c[v];
      std::memcpy(sums + i * W + v * (sizeof(VECTOR) / sizeof(double)), &total, sizeof total);
    }
  }
  l.Store(state);
}

// The AVX code is confined to functions with this target, into which the shared body is inlined;
// they may run only after UseAvx() answers true.
template <std::size_t W>
[[gnu::target("avx")]] void AddRowsAvx(STATE<W>& state, const double* rows, long count) {
  AddRowsOf<ROWQUAD>(state, rows, count);
}
template <std::size_t W>
void AddRowsPlain(STATE<W>& state, const double* rows, long count) {
  AddRowsOf<ROWPAIR>(state, rows, count);
}
template <std::size_t W>
[[gnu::target("avx")]] void SlideRowsAvx(STATE<W>& state, const double* removed, const double* added, double* sums,
                                         long count) {
  SlideRowsOf<ROWQUAD>(state, removed, added, sums, count);
}
template <std::size_t W>
void SlideRowsPlain(STATE<W>& state, const double* removed, const double* added, double* sums, long count) {
  SlideRowsOf<ROWPAIR>(state, removed, added, sums, count);
}

bool UseAvx() {
  static const bool avx = CpuHasAvx();
  return avx;
}

}  // namespace

void AddRows(STATE<4>& state, const double* rows, long count) {
  UseAvx() ? AddRowsAvx(state, rows, count) : AddRowsPlain(state, rows, count);
}
void AddRows(STATE<8>& state, const double* rows, long count) {
  UseAvx() ? AddRowsAvx(state, rows, count) : AddRowsPlain(state, rows, count);
}
void SlideRows(STATE<4>& state, const double* removed, const double* added, double* sums, long count) {
  UseAvx() ? SlideRowsAvx(state, removed, added, sums, count) : SlideRowsPlain(state, removed, added, sums, count);
}
void SlideRows(STATE<8>& state, const double* removed, const double* added, double* sums, long count) {
  UseAvx() ? SlideRowsAvx(state, removed, added, sums, count) : SlideRowsPlain(state, removed, added, sums, count);
}

}  // namespace slidingrows
