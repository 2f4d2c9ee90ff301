/*
 * Draws a cross and a corner text on the plot. An unfixed cross takes its pixels from the mouse
 * and reports the axis values to its listeners; a fixed one derives its pixels from its values.
 */
#include "charts/CChartCursorCrossMarker.h"

#include <qcustomplot.h>

#include "charts/CChartCtrl.h"

CChartCursorCrossMarker::CChartCursorCrossMarker(CChartCtrl* chart, QCPAxis* horizontalAxis, QCPAxis* verticalAxis)
    : CChartCursor(chart), m_pHorizontalAxis(horizontalAxis), m_pVerticalAxis(verticalAxis) {}

void CChartCursorCrossMarker::OnMouseMove(QPoint point) {
  if (m_bFixed) return;
  m_nXPixel = point.x();
  m_nYPixel = point.y();
  CursorMoved(AxisPixelToValue(m_pHorizontalAxis, m_nXPixel), AxisPixelToValue(m_pVerticalAxis, m_nYPixel));
}

void CChartCursorCrossMarker::Draw(QPainter& painter) {
  painter.setPen(QPen(ChartColor(m_colour), 1, Qt::SolidLine));
  // Recomputed at every draw, so a fixed cross stays on its data point after a zoom or resize.
  if (m_bFixed) {
    m_nXPixel = AxisValueToPixel(m_pHorizontalAxis, m_dXValue);
    m_nYPixel = AxisValueToPixel(m_pVerticalAxis, m_dYValue);
  }
  if (!m_pChart->GetPlottingRect().contains(m_nXPixel, m_nYPixel)) return;
  painter.drawLine(m_nXPixel, m_nYPixel + 10, m_nXPixel, m_nYPixel - 10);
  painter.drawLine(m_nXPixel - 10, m_nYPixel, m_nXPixel + 10, m_nYPixel);
}

void CChartCursorInfoText::Draw(QPainter& painter) {
  if (m_strText.isEmpty()) return;
  painter.setFont(m_pVerticalAxis->tickLabelFont());
  painter.setPen(m_pVerticalAxis->tickLabelColor());
  const QSize extent = painter.fontMetrics().size(Qt::TextSingleLine, m_strText);
  const QRect plot = m_pChart->GetPlottingRect();
  const QPoint origin(plot.left() + 10, plot.top() + 10);
  // Checking both opposite corners suffices for the whole rectangle, so a text too long for the
  // plot is left out, not cut.
  if (!plot.contains(origin) || !plot.contains(origin + QPoint(extent.width(), extent.height()))) return;
  painter.drawText(QRect(origin, extent), Qt::TextSingleLine, m_strText);
}
