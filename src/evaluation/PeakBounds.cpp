#include "evaluation/PeakBounds.h"

#include <cmath>

int FindPeakBounds(const double* pValues, int count, int& nAfter, int& nBefore, double fraction) {
  if (pValues == nullptr || count <= 0) return -1;
  int peak = 0;
  for (int i = 1; i < count; ++i)
    if (std::fabs(pValues[i]) > std::fabs(pValues[peak])) peak = i;
  const double sign = pValues[peak] < 0.0 ? -1.0 : 1.0;
  const double threshold = fraction * sign * pValues[peak];

  nAfter = peak;
  for (int i = peak; i < count; ++i)
    if (sign * pValues[i] < threshold) {
      nAfter = i;
      break;
    }
  nBefore = peak;
  for (int i = peak; i >= 0; --i)
    if (sign * pValues[i] < threshold) {
      nBefore = i;
      break;
    }
  return 0;
}
