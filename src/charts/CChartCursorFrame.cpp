/*
 * Lets the user drag one edge of a range, or the whole range when two cursors are partners. The
 * value is the lasting state, and the pixel is derived from it at each draw. Of a pair, the start
 * edge has the smaller pixel; it alone chooses the mouse pointer, moves the range and draws the
 * frame. A press begins a drag and switches the zoom off, moves shift the values, and the release
 * reports to the listeners.
 */
#include "charts/CChartCursorFrame.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cstdlib>

#include "charts/CChartCtrl.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

CChartCursorFrame::CChartCursorFrame(CChartCtrl* chart, QCPAxis* axis, CChartCursorFrame* partner)
    : CChartCursor(chart), m_pAxis(axis), m_pPartner(partner) {
  // Only the second cursor is given its partner; the link back is made here.
  if (m_pPartner) m_pPartner->m_pPartner = this;
}

CChartCursorFrame::~CChartCursorFrame() {
  // The partner may have been paired with a newer cursor since, and that link must stay.
  if (m_pPartner && m_pPartner->m_pPartner == this) m_pPartner->m_pPartner = nullptr;
}

void CChartCursorFrame::SetValue(double value) {
  // Listeners are not told of a value set by code, only of mouse releases.
  m_dValue = value;
  m_nPixel = GetPixelPosition();
  m_pChart->RefreshCtrl();
}

int CChartCursorFrame::GetPixelPosition() const { return AxisValueToPixel(m_pAxis, m_dValue); }

int CChartCursorFrame::Position(QPoint point) const { return AxisIsHorizontal(m_pAxis) ? point.x() : point.y(); }

void CChartCursorFrame::PlaceAtPixel(int pixel) {
  m_nPixel = pixel;
  m_dValue = AxisPixelToValue(m_pAxis, pixel);
}

void CChartCursorFrame::OnMouseMove(QPoint point) {
  const int position = Position(point);
  if (m_bStartEdge) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    const bool nearThis = std::abs(position - m_nPixel) <= kGrabPixels;
    const int partnerPixel = m_pPartner ? m_pPartner->GetPixelPosition() : 0;
    const bool nearPartner = m_pPartner && std::abs(position - partnerPixel) <= kGrabPixels;
    if (nearThis || nearPartner) {
      shape = AxisIsHorizontal(m_pAxis) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    } else if (m_pPartner && std::min(m_nPixel, partnerPixel) < position && position < std::max(m_nPixel, partnerPixel)) {
      shape = Qt::PointingHandCursor;
    }
    m_pChart->SetCursorHandle(shape);
  }
  if (!m_bDraggingEdge && !m_bDraggingRange) return;

  // Crossing the partner swaps the roles. With the start edge at 100 and the partner at 200,
  // dragging to 205 makes the partner the start edge.
  if (m_bDraggingEdge && m_pPartner) {
    if (m_bStartEdge && position > m_pPartner->GetPixelPosition()) {
      m_bStartEdge = false;
      m_pPartner->m_bStartEdge = true;
    }
    if (!m_bStartEdge && position < m_pPartner->GetPixelPosition()) {
      m_bStartEdge = true;
      m_pPartner->m_bStartEdge = false;
    }
  }

  int shift = 0;
  if (m_bDraggingRange && m_bStartEdge && m_pPartner) {
    // The range moves by the step since the last event: from 150 to 157 both edges shift by 7,
    // keeping their pixel distance.
    shift = position - m_nLastPosition;
    m_nLastPosition = position;
  }
  if (m_pPartner && shift != 0) m_pPartner->PlaceAtPixel(m_pPartner->GetPixelPosition() + shift);
  PlaceAtPixel(m_bDraggingEdge ? position : m_nPixel + shift);
}

void CChartCursorFrame::OnButtonDown(QPoint point) {
  const int position = Position(point);
  const int p = m_nPixel;
  if (position >= p - kGrabPixels && position <= p + kGrabPixels) {
    m_bDraggingEdge = true;
    m_bDraggingRange = false;
    m_pChart->SetZoomEnabled(false);
    return;
  }
  // Only the start edge answers a press between the edges, so the range is not shifted twice.
  if (m_bStartEdge && m_pPartner && position > p + kGrabPixels && position < m_pPartner->GetPixelPosition() - kGrabPixels) {
    m_bDraggingRange = true;
    m_bDraggingEdge = false;
    m_nLastPosition = position;
    m_pChart->SetZoomEnabled(false);
  }
}

void CChartCursorFrame::OnButtonUp(QPoint) {
  const double value = AxisPixelToValue(m_pAxis, m_nPixel);
  // The value goes in the argument of the cursor's own axis; the other is 0.
  if (AxisIsHorizontal(m_pAxis)) {
    CursorMoved(value, 0.0);
  } else {
    CursorMoved(0.0, value);
  }
  m_bDraggingEdge = false;
  m_bDraggingRange = false;
  m_pChart->SetZoomEnabled(true);
}

void CChartCursorFrame::Draw(QPainter& painter) {
  painter.setPen(QPen(ChartColor(m_colour), 1, Qt::SolidLine));
  // A zoom or resize moves the value to another pixel, and the grab tests rely on this one being
  // current.
  m_nPixel = GetPixelPosition();
  const QRect plot = m_pChart->GetPlottingRect();
  const int left = plot.left();
  const int right = plot.left() + plot.width();
  const int top = plot.top();
  const int bottom = plot.top() + plot.height();
  const bool frame = m_bStartEdge && m_pPartner;
  const int partnerPixel = frame ? m_pPartner->GetPixelPosition() : 0;
  if (AxisIsHorizontal(m_pAxis)) {
    painter.drawLine(m_nPixel, top, m_nPixel, bottom);
    if (frame) {
      painter.drawLine(m_nPixel, top + 1, partnerPixel, top + 1);
      painter.drawLine(m_nPixel, bottom - 1, partnerPixel, bottom - 1);
    }
  } else {
    painter.drawLine(left, m_nPixel, right, m_nPixel);
    if (frame) {
      painter.drawLine(left + 1, m_nPixel, left + 1, partnerPixel);
      painter.drawLine(right - 1, m_nPixel, right - 1, partnerPixel);
    }
  }
}

void CChartCursorFrameListener::OnCursorMove(CChartCursor* cursor, double, double) {
  // The message carries the id, not the pointer, because the cursor may be gone when it is
  // handled.
  if (m_pOwner && cursor) PostMessage(m_pOwner, WM_CHART_CURSOR_MOVED, cursor->GetCursorId(), 0);
}
