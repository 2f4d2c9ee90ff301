#pragma once
// Band spectra of the ride monitor: averaged (Welch) spectra of a travel's samples reduced to
// a short vector of band means, and the real FFT with amplitude output underneath. Every
// array comes from the caller; nothing is allocated, so one set of work arrays serves all
// spectra of an evaluation slot.

// Modes of RideMonWelchSpectrum.
inline constexpr int RIDEMON_SPECTRUM_AMPLITUDE = 1;  // m/s²
inline constexpr int RIDEMON_SPECTRUM_DENSITY = 2;    // (m/s²)² per Hz

// Longest segment of an averaged spectrum.
inline constexpr int RIDEMON_MAX_SEGMENT = 8192;

// Averaged spectrum of n samples reduced to bands of width W (Hz):
//   N = 8192 halved while N > n; Hann window w[i] = (1 − cos(2πi/N)) / 2, S2 = Σ w²;
//   segments of N samples every trunc(0.7 N) (ForEachWelchSegment), M of them;
//   acc[k] = Σ over segments of (2|X_k|/N)², df = 1 / (N dt), s = 1 / (2 M (S2/N) df);
//   mode 1: v_k = 2 sqrt(df s acc[k]); mode 2: v_k = 2 s acc[k];
//   band[b] = mean of v_k over the bins k >= trunc(1/df) (at least 1) with trunc(k df / W) = b.
// band holds resultLength values and is cleared first. accumulator holds at least N/2 values
// (left holding v_k from the first band bin on), work, window and ones at least N each.
// Returns 0; -12 (status 4) for W not above 0; -13 (status 1) for fewer than 2 samples;
// -1 (status 5) for a mode other than 1 or 2.
int RideMonWelchSpectrum(const double* input, int n, int mode, double* band, int resultLength,
                         double* accumulator, double* work, double* window, double* ones,
                         double dt, double bandWidth);

// One-sided amplitude spectrum of n real values (n a power of two, at least 2), in place:
// data[k] = 2|X_k| / n for k = 0 .. n/2 − 1, the DC value doubled like every other bin and
// the Nyquist value dropped. The block is weighted by the ones array (filled here with 1.0),
// whose mean is written to gain. Other n leave data untouched.
void RealFftAmplitude(double* data, int n, double& gain, double* ones);
