#include "rideanalyser/FenwynTempBins.h"

#include <cmath>

bool CFenwynTempBins::Add(const CALIBFRAME& frame, int reference) {
  const int d = int(frame.temperature) - reference;
  if (d < 1 || d > kBins) return false;
  BIN& bin = m_bins[static_cast<size_t>(d - 1)];
  if (bin.count >= kBinCapacity) return false;
  ++bin.count;
  bin.temperature = frame.temperature;
  bin.sums[AXIS_X] += frame.x;
  bin.sums[AXIS_Y] += frame.y;
  bin.sums[AXIS_Z] += frame.z;
  return true;
}

bool CFenwynTempBins::IsComplete() const { return m_bins[kBins - 1].count >= kBinCapacity; }

int CFenwynTempBins::Count(int d) const {
  return d >= 1 && d <= kBins ? m_bins[static_cast<size_t>(d - 1)].count : 0;
}

std::optional<double> CFenwynTempBins::Slope(AXIS axis) const {
  // With T_k the bin temperatures and m_k the axis means over n = 5 bins:
  //   S = ΣT_k, Q = ΣT_k², P = n·Q − S², slope = (n·ΣT_k·m_k − S·Σm_k) / P.
  // The slope is taken directly rather than through the intercept, which would divide by S
  // and fail for bins around 0 °C.
  double s = 0.0, q = 0.0, sumM = 0.0, sumTM = 0.0;
  for (const BIN& bin : m_bins) {
    if (bin.count == 0) return std::nullopt;
    const double mean = bin.sums[static_cast<size_t>(axis)] / bin.count;
    s += bin.temperature;
    q += bin.temperature * bin.temperature;
    sumM += mean;
    sumTM += bin.temperature * mean;
  }
  const double p = kBins * q - s * s;
  if (std::fabs(p) < 1e-6) return std::nullopt;
  const double slope = (kBins * sumTM - s * sumM) / p;
  if (!std::isfinite(slope)) return std::nullopt;
  return slope;
}

void CFenwynTempBins::Clear() { m_bins = {}; }
