/*
 * Averages a sliding window of samples, one call per sample, so samples must be passed in their
 * recorded order.
 */
#include "charts/CLoadSmoother.h"

double CLoadSmoother::Next(double v) noexcept {
  if (m_nIndex < kWindow) {
    for (std::size_t k = m_nIndex; k < kWindow; ++k) m_window[k] = v;
  }
  ++m_nIndex;
  m_window[kWindow - 1] = v;
  for (std::size_t k = 0; k + 1 < kWindow; ++k) m_window[k] = m_window[k + 1];
  double sum = 0.0;
  for (double w : m_window) sum += w;
  return sum / static_cast<double>(kWindow);
}
