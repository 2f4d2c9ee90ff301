/*
 * Gives cursors their ids and listener calls, and converts between axis values and widget pixels.
 * Vertical axes start at the bottom, so their start pixel is the larger one.
 */
#include "charts/CChartCursor.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "charts/CChartCtrl.h"

namespace {
unsigned g_nNextCursorId = 0;  // user-interface thread only
}

CChartCursor::CChartCursor(CChartCtrl* chart) : m_pChart(chart), m_nCursorId(g_nNextCursorId++) {}

void CChartCursor::RegisterListener(CChartCursorListener* listener) {
  if (listener) m_listeners.push_back(listener);
}

void CChartCursor::CursorMoved(double xValue, double yValue) {
  for (CChartCursorListener* listener : m_listeners) listener->OnCursorMove(this, xValue, yValue);
}

bool AxisIsHorizontal(const QCPAxis* axis) { return axis->orientation() == Qt::Horizontal; }

int AxisStartPixel(const QCPAxis* axis) {
  const QRect rect = axis->axisRect()->rect();
  return AxisIsHorizontal(axis) ? rect.left() : rect.top() + rect.height();
}

int AxisEndPixel(const QCPAxis* axis) {
  const QRect rect = axis->axisRect()->rect();
  return AxisIsHorizontal(axis) ? rect.left() + rect.width() : rect.top();
}

int AxisValueToPixel(const QCPAxis* axis, double value) {
  const int start = AxisStartPixel(axis);
  const int end = AxisEndPixel(axis);
  // An empty range has no scale to convert with. From start 50 to end 351, half is 150 and every
  // value lands on pixel 200.
  if (axis->range().lower == axis->range().upper) {
    const int half = std::abs(end - start) / 2;
    return AxisIsHorizontal(axis) ? start + half : start - half;
  }
  const double pixel = axis->coordToPixel(value);
  if (!std::isfinite(pixel)) return start;
  // The clamp keeps the rounded value within int, so 5e12 becomes 1000000, still far outside the
  // plot; NaN has already returned the start pixel.
  return static_cast<int>(std::lround(std::clamp(pixel, -1e6, 1e6)));
}

double AxisPixelToValue(const QCPAxis* axis, int pixel) { return axis->pixelToCoord(pixel); }
