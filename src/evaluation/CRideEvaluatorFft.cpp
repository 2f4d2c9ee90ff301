// The spectrum of a quantity as the ride view's frequency analysis shows it.
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "evaluation/CRideEvaluator.h"
#include "evaluation/QuantityUnits.h"
#include "evaluation/FftAnalysis.h"

namespace {
constexpr uint32_t kMaxSpectrumLength = 8192;
}

// Trims the time range to the stored samples, scales them to display units and hands them to the
// Welch or cepstrum routine. The outputs are filled along the way, so a false return can leave
// some of them already changed.
bool CRideEvaluator::ComputeSpectrum(double dStart, double dEnd, int nQuantity, int nKind,
                                     double& dResolution, int& nLength, double* pSpectrum,
                                     double& dPeakSpeed, double& dMeanSpeed) const {
  const double factor = GetQuantityUnitFactor(nQuantity);
  const double period = GetSamplePeriod(nQuantity);
  const uint32_t count = GetCount(nQuantity);
  if (!(period > 0.0) || !std::isfinite(period)) return false;

  // Sample range [first, end): the start raised to 0, the end lowered to the count.
  double first = std::trunc(dStart / period);
  // The negated comparisons here and for the end also catch NaN, which would fail a plain test and
  // reach the integer cast.
  if (!(first > 0.0)) first = 0.0;
  double end = std::trunc(dEnd / period);
  if (!(end < count)) end = count;
  if (!(first < end)) return false;
  const uint32_t i0 = static_cast<uint32_t>(first);
  const uint32_t n = static_cast<uint32_t>(end) - i0;
  if (n > static_cast<uint32_t>(INT32_MAX)) return false;

  // Largest power of two that fits the range, up to the cap: 3000 samples give 2048, 20000 give
  // 8192.
  uint32_t fftLength = 1;
  while (fftLength * 2 <= n && fftLength < kMaxSpectrumLength) fftLength *= 2;
  nLength = static_cast<int>(fftLength);
  if (fftLength < 2) return false;
  const int N = static_cast<int>(fftLength);
  dResolution = 1.0 / (N * period);

  std::vector<double> buffer;
  try {
    buffer.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A null buffer fails only here, after nLength and dResolution are set.
  if (pSpectrum == nullptr) return false;
  for (uint32_t j = 0; j < n; ++j) buffer[j] = GetValue(nQuantity, i0 + j) * factor;

  dPeakSpeed = 0.0;
  dMeanSpeed = 0.0;
  if (m_nMode == RIDEEVAL_RIDE) {
    double sum = 0.0;
    for (uint32_t i = i0; i < i0 + n; ++i) {
      const double v = GetValue(RIDEQ_SPEED, i);
      // Compared by magnitude but stored with its sign, so a downward ride yields a negative peak.
      if (std::fabs(v) > std::fabs(dPeakSpeed)) dPeakSpeed = v;
      sum += v;
    }
    dMeanSpeed = sum / n;
  }

  switch (nKind) {
    case SPECTRUM_AMPLITUDE:
    case SPECTRUM_PSD:
      if (ComputeWelchSpectrum(buffer.data(), static_cast<int>(n), N, pSpectrum, nKind, period) != WELCH_OK)
        return false;
      nLength = N / 2;
      return true;
    case SPECTRUM_SQUARE_CEPSTRUM: {
      int used = N;
      // n / N is the number of whole blocks: 20000 samples at 8192 give 2.
      if (ComputeSquareCepstrum(buffer.data(), static_cast<int>(n), used, static_cast<int>(n) / N, pSpectrum) != 0)
        return false;
      nLength = used;
      // Cepstrum bins are spaced in time, not frequency, so the step becomes the sample period.
      dResolution = period;
      return true;
    }
    default:
      return false;
  }
}
