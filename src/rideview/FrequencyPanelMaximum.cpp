/*
 * Scans a spectrum once for its largest value, with a filter chosen by the spectrum kind deciding
 * which indices take part.
 */
#include "rideview/FrequencyPanelMaximum.h"

namespace {

constexpr double kPsdLowestFrequency = 1.0;  // Hz
constexpr double kCepstrumLowShare = 0.05;
constexpr double kCepstrumHighShare = 0.95;

bool CountsForMaximum(int kind, int i, int count, double x) {
  if (kind == 1) return x > kPsdLowestFrequency;
  // With count 100, indices 6 to 94 take part.
  if (kind == 2) return i > kCepstrumLowShare * count && i < kCepstrumHighShare * count;
  return true;
}

}  // namespace

SPECTRUMMAXIMUM FindSpectrumMaximum(int kind, const double* values, int count, double resolution) {
  SPECTRUMMAXIMUM maximum;
  for (int i = 0; values && i < count; ++i) {
    const double x = i * resolution;
    // Written as a negation so that a NaN value is skipped too.
    if (!CountsForMaximum(kind, i, count, x) || !(values[i] > maximum.dValue)) continue;
    maximum.dValue = values[i];
    maximum.dAt = x;
  }
  return maximum;
}
