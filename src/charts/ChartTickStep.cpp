/*
 * Turns an axis range and its pixel length into a round tick distance, keeping no state: the
 * caller hands in the last step as the fallback.
 */
#include "charts/ChartTickStep.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

CHARTTICKSTEP ChartTickStep(double min, double max, int startPixel, int endPixel, bool horizontal, double scale,
                            CHARTTICKSTEP previous) {
  if (min == max) return {0.0, previous.nDecimals};
  const int spacing = static_cast<int>((horizontal ? 30.0 : 20.0) * scale);
  if (spacing <= 0) return previous;
  const int count = std::abs((endPixel - startPixel) / spacing);
  if (count == 0) return previous;
  const double raw = (max - min) / count;
  // A reversed range gives a negative value here, which has no logarithm.
  if (!std::isfinite(raw) || raw <= 0.0) return previous;
  const int z = static_cast<int>(std::floor(std::log10(raw)));
  const double base = std::pow(10.0, z);
  const int decimals = z < 0 ? -z : 0;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * base >= raw) return {factor * base, decimals};
  }
  // Range 0 to 1 with 13 ticks: raw 0.077, base 0.01, 0.05 is too small, so 0.1 with one decimal.
  if (10.0 * base >= raw) return {10.0 * base, decimals == 0 ? 0 : decimals - 1};
  return previous;
}
