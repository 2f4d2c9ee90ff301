#include "rideanalyser/RideMonBands.h"

#include <algorithm>
#include <cmath>

#include "evaluation/FftAnalysis.h"
#include "rideanalyser/RideMonStatus.h"

namespace {

// log2 of n when n is a power of two of at least 2, else -1.
int RideMonBandsLog2(int n) {
  if (n < 2 || (n & (n - 1)) != 0) return -1;
  int m = 0;
  while ((1 << m) < n) ++m;
  return m;
}

// Periodic Hann window of n values, w[i] = (1 − cos(2πi/n)) / 2; returns Σ w². The cosines
// are evaluated over the first quarter only (n a power of two of at least 4) and mirrored,
// cos(2π(n/2 − i)/n) = −cos(2πi/n) and cos(2π(n − i)/n) = cos(2πi/n): the window is built
// for every spectrum, and this keeps it a small part of the cost.
double RideMonBandsHann(double* window, int n) {
  const double twoPi = 8.0 * std::atan(1.0);
  if (n < 4) {
    for (int i = 0; i < n; ++i) window[i] = (1.0 - std::cos(i * twoPi / n)) * 0.5;
  } else {
    const int quarter = n / 4, half = n / 2;
    for (int i = 0; i <= quarter; ++i) {
      const double c = std::cos(i * twoPi / n);
      window[i] = (1.0 - c) * 0.5;
      window[half - i] = (1.0 + c) * 0.5;
    }
    for (int i = 1; i < half; ++i) window[n - i] = window[i];
  }
  double sumSquares = 0.0;
  for (int i = 0; i < n; ++i) sumSquares += window[i] * window[i];
  return sumSquares;
}

}  // namespace

void RealFftAmplitude(double* data, int n, double& gain, double* ones) {
  const int log2n = RideMonBandsLog2(n);
  if (data == nullptr || ones == nullptr || log2n < 0) return;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    ones[i] = 1.0;
    sum += ones[i];
  }
  gain = sum / n;
  for (int i = 0; i < n; ++i) data[i] *= ones[i];

  // The n real values as n/2 complex ones, transformed with the positive exponent:
  // Z_k = Σ (x[2j] + i x[2j+1]) e^(2πi jk/(n/2)).
  ComplexFftPow2(-1, log2n - 1, data);

  // Split Z into the spectra of the even and odd samples and combine them:
  //   X_k = (Z_k + conj Z_(n/2−k)) / 2 − i e^(2πi k/n) (Z_k − conj Z_(n/2−k)) / 2,
  // pairs k and n/2 − k at a time, with the twiddle e^(2πi k/n) = wr + i wi advanced by the
  // recurrence w ← w + w (wpr + i wpi). The pair at n/4 is its own partner and stays as it is.
  const double theta = 4.0 * std::atan(1.0) / (n / 2);
  const double wpr = -2.0 * std::sin(0.5 * theta) * std::sin(0.5 * theta);
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  for (int k = 1; k < n / 4; ++k) {
    const int a = 2 * k;      // real part of Z_k
    const int b = n - 2 * k;  // real part of Z_(n/2−k)
    const double h1r = 0.5 * (data[a] + data[b]);
    const double h1i = 0.5 * (data[a + 1] - data[b + 1]);
    const double h2r = 0.5 * (data[a + 1] + data[b + 1]);
    const double h2i = -0.5 * (data[a] - data[b]);
    data[a] = h1r + wr * h2r - wi * h2i;
    data[a + 1] = h1i + wr * h2i + wi * h2r;
    data[b] = h1r - wr * h2r + wi * h2i;
    data[b + 1] = -h1i + wr * h2i + wi * h2r;
    const double t = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + t * wpi + wi;
  }
  // X_0 = Re Z_0 + Im Z_0 (real); the Nyquist value Re Z_0 − Im Z_0 is dropped.
  data[0] = data[0] + data[1];
  data[1] = 0.0;

  // Amplitudes in place, ascending: entry k is written after entries 2k and 2k + 1 are read.
  for (int k = 0; k < n / 2; ++k) {
    const double a = std::sqrt(data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1]);
    data[k] = a / n + a / n;
  }
}

int RideMonWelchSpectrum(const double* input, int n, int mode, double* band, int resultLength,
                         double* accumulator, double* work, double* window, double* ones,
                         double dt, double bandWidth) {
  for (int b = 0; b < resultLength; ++b) band[b] = 0.0;
  if (!(bandWidth > 0.0)) {
    RideMonStatus = RIDEMON_BAD_BAND_WIDTH;
    return -12;
  }
  int segmentLength = RIDEMON_MAX_SEGMENT;
  while (segmentLength > n) segmentLength /= 2;
  if (segmentLength < 2) {
    RideMonStatus = RIDEMON_BAD_ARGUMENT;
    return -13;
  }
  if (mode != RIDEMON_SPECTRUM_AMPLITUDE && mode != RIDEMON_SPECTRUM_DENSITY) {
    RideMonStatus = RIDEMON_BAD_SPECTRUM_MODE;
    return -1;
  }
  const int N = segmentLength;
  const int bins = N / 2;
  const double sumSquares = RideMonBandsHann(window, N);
  for (int k = 0; k < bins; ++k) accumulator[k] = 0.0;

  const int segments = ForEachWelchSegment(n, N, [&](int start) {
    for (int i = 0; i < N; ++i) work[i] = input[start + i] * window[i];
    double gain = 0.0;
    RealFftAmplitude(work, N, gain, ones);
    for (int k = 0; k < bins; ++k) accumulator[k] += work[k] * work[k];
  });

  const double df = 1.0 / (N * dt);
  const double scale = 1.0 / (2.0 * segments * (sumSquares / N) * df);
  // The bin of 1 Hz; bins below it carry the travel's drift, not its vibration.
  const double oneHertzBin = std::trunc(1.0 / df);
  const int firstBin = oneHertzBin >= 1.0 ? static_cast<int>(std::min<double>(oneHertzBin, bins)) : 1;
  for (int k = firstBin; k < bins; ++k) {
    const double v = mode == RIDEMON_SPECTRUM_AMPLITUDE ? 2.0 * std::sqrt(df * scale * accumulator[k])
                                                        : 2.0 * scale * accumulator[k];
    accumulator[k] = v;
    const double b = std::trunc(k * df / bandWidth);
    if (b < resultLength) band[static_cast<int>(b)] += v;
  }
  // Sum over the band's bins → mean (a band of width W holds W/df bins).
  for (int b = 0; b < resultLength; ++b) band[b] *= df / bandWidth;
  return 0;
}
