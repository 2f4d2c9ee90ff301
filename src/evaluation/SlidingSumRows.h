#pragma once
// The compensated sums of a sliding window, kept with Neumaier compensation: removing a term
// that was added earlier leaves an error of a few ulps of the current sum, not of the largest
// sum the window ever held. Each step adds the rounding error of sum + term to the
// compensation. Neumaier's form finds it by subtracting the rounded sum from the operand of
// larger magnitude; Knuth's two-sum, used here, finds the same error without asking which
// operand is larger: both give the error exactly (a double, the one that sum + term lost), so
// the sums are the same bit for bit without a comparison and two selections per step.
// The sums are stepped over rows of terms prepared beforehand:
// each row holds the terms of one sample, padded with zeros to RowWidth(K) values, so that
// a row fills whole vectors of two (SSE2) or four (AVX) lanes. Each lane is one sum and does
// exactly what a scalar sum would, so both forms give the same sums bit for bit.
#include <cstddef>

namespace slidingrows {

constexpr std::size_t RowWidth(std::size_t k) { return (k + 3) / 4 * 4; }

// The running sums and their compensations, lane by lane (width 4 or 8).
template <std::size_t W>
struct STATE {
  alignas(32) double sum[W] = {};
  alignas(32) double comp[W] = {};
};

// Adds `count` rows to the sums, one after the other.
void AddRows(STATE<4>& state, const double* rows, long count);
void AddRows(STATE<8>& state, const double* rows, long count);

// For each of `count` steps: removes row i of `removed`, adds row i of `added`, and writes
// the compensated sums (sum + compensation) as row i of `sums`.
void SlideRows(STATE<4>& state, const double* removed, const double* added, double* sums, long count);
void SlideRows(STATE<8>& state, const double* removed, const double* added, double* sums, long count);

}  // namespace slidingrows
