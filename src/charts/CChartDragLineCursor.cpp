/*
 * Keeps a line's value and its pixel in step in both directions. SetValue and Draw derive the
 * pixel from the value, so the line follows its axis when the range or the size changes, while a
 * drag derives the value from the mouse pixel. Button down starts the drag and turns the chart's
 * zoom off, each move of the drag reports the new value, and button up turns zoom on again.
 */
#include "charts/CChartDragLineCursor.h"

#include <qcustomplot.h>

#include <cstdlib>

#include "charts/CChartCtrl.h"

CChartDragLineCursor::CChartDragLineCursor(CChartCtrl* chart, QCPAxis* axis) : CChartCursor(chart), m_pAxis(axis) {}

void CChartDragLineCursor::SetValue(double value) {
  m_dValue = value;
  m_nPixel = AxisValueToPixel(m_pAxis, value);
  m_pChart->RefreshCtrl();
}

void CChartDragLineCursor::OnMouseMove(QPoint point) {
  if (m_bFixed || !m_bDragging) return;
  m_nPixel = AxisIsHorizontal(m_pAxis) ? point.x() : point.y();
  m_dValue = AxisPixelToValue(m_pAxis, m_nPixel);
  if (AxisIsHorizontal(m_pAxis)) {
    CursorMoved(m_dValue, 0.0);
  } else {
    CursorMoved(0.0, m_dValue);
  }
}

void CChartDragLineCursor::OnButtonDown(QPoint point) {
  if (m_bFixed) return;
  const int position = AxisIsHorizontal(m_pAxis) ? point.x() : point.y();
  // Measured from the value's pixel now, not from m_nPixel, which may date from an earlier range:
  // a line at pixel 200 is grabbed from 197 to 203.
  m_bDragging = std::abs(position - AxisValueToPixel(m_pAxis, m_dValue)) <= 3;
  if (m_bDragging) m_pChart->SetZoomEnabled(false);
}

void CChartDragLineCursor::OnButtonUp(QPoint) {
  // A release that ends no drag leaves the zoom setting alone.
  if (!m_bDragging) return;
  m_bDragging = false;
  m_pChart->SetZoomEnabled(true);
}

void CChartDragLineCursor::Draw(QPainter& painter) {
  if (m_bFixed || !m_bDragging) m_nPixel = AxisValueToPixel(m_pAxis, m_dValue);
  const QRect plot = m_pChart->GetPlottingRect();
  const int left = plot.left();
  const int right = plot.left() + plot.width();
  const int top = plot.top();
  const int bottom = plot.top() + plot.height();
  const int p = m_nPixel;
  const bool horizontal = AxisIsHorizontal(m_pAxis);
  // A line off the plot draws nothing: neither its label (left of it) nor its marker.
  if (horizontal && (p < left || p > right)) return;

  // The chart saves and restores the painter around each cursor.
  if (!m_strLabel.isEmpty()) {
    const QFont font = m_pAxis->tickLabelFont();
    painter.setFont(font);
    painter.setPen(m_pAxis->tickLabelColor());
    // Measured again only when the text or the font changes (charts may carry hundreds).
    if (m_strLabel != m_strMeasuredLabel || font != m_measuredFont) {
      m_labelExtent = painter.fontMetrics().size(Qt::TextSingleLine, m_strLabel);
      m_strMeasuredLabel = m_strLabel;
      m_measuredFont = font;
    }
    const QSize extent = m_labelExtent;
    const int w = extent.width();
    const int h = extent.height();
    QPoint at = horizontal ? QPoint(p - w - 1, m_bLabelAtTop ? top + 1 : bottom - h - 1)
                           : QPoint(right - w - 1, m_bLabelAtTop ? p - h - 1 : p + 1);
    if (plot.contains(at) && plot.contains(at + QPoint(w, h))) painter.drawText(QRect(at, extent), Qt::TextSingleLine, m_strLabel);
  }

  painter.setPen(QPen(ChartColor(m_colour), 1, Qt::SolidLine));
  if (horizontal) {
    if (left <= p && p <= right && m_bLineVisible) painter.drawLine(p, top, p, bottom);
  } else if (top <= p && p <= bottom) {
    painter.drawLine(left, p, right, p);
  }

  if (horizontal && m_bMarker) {
    if (m_nMarkerSize % 2 == 0) ++m_nMarkerSize;
    const int s = m_nMarkerSize;
    const int half = s / 2;
    // Nested outlines stand in for a fill. Size 5 at the top gives half 2: a base from p−2 to p+2
    // with its apex at top+5, then p−1 to p+1 with top+4, then the single column p with top+3.
    for (int i = 0; i <= half; ++i) {
      const int leftX = p - half + i;
      const int rightX = p + half - i;
      const int baseY = m_bLabelAtTop ? top + i : bottom - i;
      const int apexY = m_bLabelAtTop ? top + s - i : bottom - s + i;
      // Near a side edge the wide outer outlines drop out first, while narrower ones that fit are
      // still drawn.
      if (!plot.contains(leftX, baseY) || !plot.contains(rightX, baseY) || !plot.contains(p, apexY)) continue;
      const QPoint outline[] = {{leftX, baseY}, {rightX, baseY}, {p, apexY}};
      painter.drawPolygon(outline, 3);
    }
  }
}
