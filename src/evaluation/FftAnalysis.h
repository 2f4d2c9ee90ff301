#pragma once
// Spectral functions of the evaluation engine: a radix-2 complex FFT, the one-sided amplitude
// spectrum of a real block, the averaged (Welch) spectrum and the squared cepstrum.
// All work on plain arrays in the caller's memory and hold no shared state, so they may run
// on any thread at the same time. The Welch spectrum takes an optional workspace that keeps
// its window, transform tables and buffers from one call to the next (one per thread).
#include <memory>

// Result codes of ComputeWelchSpectrum.
inline constexpr int WELCH_OK = 0;
inline constexpr int WELCH_BAD_KIND = -1;        // a kind other than 0 or 1
inline constexpr int WELCH_TOO_FEW_SAMPLES = -15;
inline constexpr int WELCH_NO_MEMORY = -16;      // also: no arrays, or N not a power of two

// Spectrum kinds (also the kinds of CRideEvaluator::ComputeSpectrum).
inline constexpr int SPECTRUM_AMPLITUDE = 0;     // display unit
inline constexpr int SPECTRUM_PSD = 1;           // display unit² per Hz
inline constexpr int SPECTRUM_SQUARE_CEPSTRUM = 2;

// In-place radix-2 decimation-in-time FFT of n = 2^m complex points held as interleaved
// real and imaginary doubles (2n doubles). direction 1: X_k = sum x_j e^(-2πi jk/n);
// direction -1: the same with the positive exponent. No scaling. Returns n (0 for m outside
// 0..30 or no data).
int ComplexFftPow2(int direction, int m, double* data);

// One-sided amplitude spectrum of a real block of n samples (n a power of two, at least 2):
// out[k] = 2 |X_k| / n for k = 0 .. n/2-1, X the DFT of the block (rectangular window, so
// windowMean is set to 1.0). Bin 0 holds twice the absolute mean. out may be block itself.
void RealAmplitudeSpectrum(const double* block, int n, double* out, double* windowMean);

// The segments of the averaged spectra over count samples with segments of n samples
// (1 <= n <= count): the first starts at 0, each next one trunc(0.7 n) later. When fewer than
// n samples remain, one final segment ends one sample before the end of the record; when that
// would start before the first sample (count == n) it is left out. Fewer than 0.3 n remaining
// samples are not worth another segment. Calls visit(start) per segment in order and returns
// the number of segments.
template <class Visit>
int ForEachWelchSegment(int count, int n, Visit&& visit) {
  const int hop = static_cast<int>(0.7 * n);
  int start = 0;
  int segments = 0;
  bool final = false;
  for (;;) {
    visit(start);
    ++segments;
    if (final) break;
    start += hop;
    const int remaining = count - start;
    if (0.3 * n > remaining) break;
    if (remaining < n) {
      start = count - n - 1;
      final = true;
      if (start < 0) break;
    } else if (start > count - n - 1) {
      break;
    }
  }
  return segments;
}

// Averaged spectrum over Hann-windowed segments of n samples with a hop of trunc(0.7 n).
// Writes n/2 values: kind 0 amplitude, kind 1 power spectral density (samplePeriod in s).
// Returns WELCH_OK, WELCH_TOO_FEW_SAMPLES (first n/2 outputs zeroed), WELCH_NO_MEMORY
// (output untouched) or WELCH_BAD_KIND (output holds the raw sums).
int ComputeWelchSpectrum(const double* samples, int count, int n, double* out, int kind,
                         double samplePeriod);

// What ComputeWelchSpectrum builds for a block length n: the Hann window, the transform's
// tables and the segment buffer. Kept by a caller that computes many spectra, it is built
// again only when n changes; the results are those of a call without it, bit for bit.
class CWelchWorkspace {
public:
  CWelchWorkspace();
  ~CWelchWorkspace();
  CWelchWorkspace(const CWelchWorkspace&) = delete;
  CWelchWorkspace& operator=(const CWelchWorkspace&) = delete;

  struct Tables;
  // The tables for n (a power of two within 2 .. 2^24); throws std::bad_alloc.
  Tables& For(int n, int log2n);

private:
  std::unique_ptr<Tables> m_pTables;
};

// ComputeWelchSpectrum with the caller's workspace.
int ComputeWelchSpectrum(const double* samples, int count, int n, double* out, int kind,
                         double samplePeriod, CWelchWorkspace& workspace);

// Squared real cepstrum of the spectrum averaged over `segments` consecutive blocks of n
// samples. n is lowered to a power of two (at most 2^20) and written back; writes n values.
// Returns 0, or -1 when n x segments exceeds count, n or segments is below 1, or memory is
// short.
int ComputeSquareCepstrum(const double* samples, int count, int& n, int segments, double* out);
