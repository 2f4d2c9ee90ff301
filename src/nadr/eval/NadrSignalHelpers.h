#pragma once
// Helpers of the inspection evaluation on plain arrays of doubles with an explicit sample
// count n: moving sums and means, a sliding least-squares line, FIR convolution, running
// sums and a percentage. They keep no state and allocate nothing. Source and target arrays
// must not overlap. The bounds of the dominant peak are evaluation/PeakBounds.h.

// N-sample moving sum: S(i) = source[i] + .. + source[i + N - 1] for i = 0 .. n - N - 1 (the
// last sample is never in a window), stored at target[i + N - N div 2]. The other samples of
// the target are copies of the source; with N >= n or N < 1 the target is only the copy.
void MovingSum(const double* source, double* target, int n, int window);

// MovingSum divided by N. Returns 0.
int MovingMean(const double* source, double* target, int n, int window);

// A least-squares line value = a·x + b through w = trunc(window / dt) samples sliding along
// the arrays, h = w div 2, in steps of max(1, w div 40): for centres c = h + 1, h + 1 + step,
// .. below n - h - 1, fitted over c - h .. c - h + w - 1, slope[c] = a and value[c] =
// a·x[c] + b, repeated on c + 1 .. min(c + step, n - 1). Every other entry of both outputs is
// 0. False as soon as a window's x values are (nearly) all equal, |w·Σx² - (Σx)²| < 1e-6, and
// for a window that is not a positive finite number of samples; the entries written up to
// then stay.
bool SlidingLineFit(const double* y, const double* x, int n, double* slope, double* value, double window, double dt);

// FIR convolution centred on the middle tap, h = taps div 2:
//   output[h + i] = Σ_j coefficient[j]·input[i + j], i = 0 .. n - taps - 1,
// then the first and the last h + 1 samples are copies of the input. With n <= taps the
// output is the input.
void ApplyFir(const double* input, double* output, int n, const double* coefficients, int taps);

// output[0] = start; output[i] = output[i - 1] + input[i] - offset. Nothing for n < 1.
void CumulativeSum(const double* input, double* output, int n, double offset, double start);

// (b - a) / c × 100; 0 when c is 0.
double PercentDifference(double a, double b, double c) noexcept;
