#pragma once
// Linear-phase FIR low-pass and high-pass filters designed at run time for the sample rate of
// a recording (121-tap equiripple design), and the convolution that applies them.

#include <mutex>
#include <string>

inline constexpr int FIR_TAPS = 121;
inline constexpr int FIR_MAX_COEFFICIENTS = 200;

// The designer's parameter line for a 121-tap low-pass (or high-pass) filter with the given
// cutoff at sampling frequency fs: the cutoff is clamped to 0.008 .. 0.48 fs (low-pass) or
// 0.018 .. 0.48 fs (high-pass); the pass band ends 0.0075 fs before (low-pass) or starts
// 0.0075 fs after (high-pass) the cutoff, the stop band lies 0.0175 fs beyond it.
std::string FirParameterLine(bool lowPass, float fs, double cutoff);

// Designs the filter for sample rate 1 / samplePeriod (taken in single precision) and applies
// it to the count input samples, writing count output samples (see ApplyFirCoefficients).
// False, with the output untouched, when count is below the tap count, the sample period is
// not positive or the design fails.
bool FilterFir(const double* input, double* output, int count, bool lowPass, double samplePeriod,
               double cutoff);

// The filter FilterFir designs: its taps (at most FIR_MAX_COEFFICIENTS) into coefficients and
// their count into taps; false when the sample period is not positive or the design fails.
bool DesignFir(bool lowPass, double samplePeriod, double cutoff, double* coefficients, int& taps);

// A filter that steps running side by side share: DesignFirOnce designs it once, by the first
// step to ask, while the others wait for it.
struct FIRDESIGN {
  std::once_flag designed;
  double coefficients[FIR_MAX_COEFFICIENTS];
  int taps = 0;
  bool ok = false;
};
// DesignFir into the shared design, once; whether it succeeded.
bool DesignFirOnce(FIRDESIGN& design, bool lowPass, double samplePeriod, double cutoff);

// output[h + i] = sum_j coefficients[j] input[i + j] for i = 0 .. count - taps - 1, h = taps / 2;
// the first and the last h + 1 samples are copies of the input. input and output must not
// overlap. Returns 0, or -1 (nothing written) when count is below taps or taps below 1.
int ApplyFirCoefficients(const double* input, double* output, int count, const double* coefficients,
                         int taps);
// The same for the output samples first .. end - 1 only (clamped to 0 .. count), each the value
// ApplyFirCoefficients gives it; the other output samples stay as they are.
int ApplyFirCoefficientsTo(const double* input, double* output, int count, const double* coefficients,
                           int taps, int first, int end);
