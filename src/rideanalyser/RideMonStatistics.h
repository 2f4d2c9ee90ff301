#pragma once
// The small numeric tools of the ride monitor's travel evaluation: 95 % percentile and peak,
// peak-to-peak cycles, moving standard deviation, sliding regressions, running sums and the
// quadratic drift fit. Every array comes from the caller; nothing is allocated. Where the
// ride-quality evaluation computes the same figure, its function does the work here.

// Orders values by magnitude with bubble passes, each moving the largest remaining magnitude
// to the end (a swap only when the left magnitude is strictly larger, so equal magnitudes keep
// their order), at most n − min(n − 1, k) passes, stopping after a pass without swaps.
// Afterwards positions k .. n − 1 hold their final order.
void RideMonPartialSort(double* values, int n, int k);

// percentile = the signed value at rank trunc(0.95 n) (1-based) in ascending, stable order of
// magnitude; peak = the signed value at the last rank (of the largest magnitude, the last
// one). With n ≤ 2 percentile = 0 and peak is not written. work holds n values (scratch);
// the values are not changed. Linear time: the same results as RideMonPartialSort.
void RideMonPercentile(const double* values, int n, double& percentile, double& peak, double* work);

// Peak-to-peak cycles of s[0 .. n−1] (zero crossing to the next-but-one, overlapping by half a
// cycle, none starting at index 0): the values above 0.001 and threshold go to cycles
// (n values of room), their number to cycleCount; the largest cycle with the indices of its
// minimum and maximum (all three 0 when no more than 2 cycles were kept); maxAbs the largest
// |s| over 0 .. n − 2 with its first index.
void RideMonPeakToPeak(const double* s, int n, double threshold, double* cycles, int& cycleCount,
                       double& maxPeakToPeak, int& minIndex, int& maxIndex, double& maxAbs,
                       int& maxAbsIndex);

// Moving standard deviation with half width e = min(trunc(window / dt) div 2, n): output
// 0 .. e and n − 1 − e .. n − 1 are 0; centres e .. n − e − 2 hold sqrt(Σ over the axes of
// Σ (v − mean)² / (2e + 1)), the mean over [c − e, c + e), the squares over [c − e, c + e].
// Axes code 0: X and Y; 1: Z; 3: X; 4: Y; any other: X, Y and Z. Returns 0, or -1 (nothing
// written) for a missing array, a negative n or a sample period that is not positive.
int RideMonMovingDeviation(const double* x, const double* y, const double* z, int n, double* output,
                           int axesCode, double window, double samplePeriod);

// Least-squares slope of the signal over sliding windows of trunc(window / dt) samples,
// output at the window centres and 0 elsewhere. Returns 0, or -1 when a regression is
// degenerate (|w Σt² − (Σt)²| < 1e-6).
int RideMonRegressionSlope(int n, double* output, double samplePeriod, double window,
                           const double* signal, const double* time);

// The same over one-second windows, output = the regression line's value at each sample.
int RideMonRegressionLine(int n, double* output, double samplePeriod, const double* signal,
                          const double* time);

// output[0] = initial; output[i] = output[i − 1] + input[i] (input[0] is not added). Input and
// output may be the same array; nothing happens for n ≤ 0.
void RideMonCumulativeSum(const double* input, double* output, double initial, int n);

// Least-squares y ≈ c0 + c1·τ + c2·τ² over count points through the normal equations and the
// 3 × 3 solver. False when the system is singular (coef then holds Σy, Σyτ, Σyτ²).
bool RideMonFitQuadratic(const double* tau, const double* y, int count, double coef[3]);
