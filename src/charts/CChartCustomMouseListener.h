#pragma once
// Turns mouse events on a series into messages to its owner:
//   move (0):                   pointer arrow (no point near) or cross; WM_CHART_VALUE_AT with
//                               the payload pair<float, float> (x, y) at the mouse (−1, −1
//                               without a series)
//   left press (2):             WM_CHART_CURSOR_TIME, payload double: the x value at the mouse
//   right double-click (6):     WM_EVAL_RANGE_POINT, payload double, as above
// Other events are ignored; with no owner nothing is posted.
#include <QObject>

#include "charts/CChartCursor.h"

class CChartCustomMouseListener : public CChartSeriesMouseListener {
public:
  void SetOwner(QObject* owner) noexcept { m_pOwner = owner; }
  QObject* GetOwner() const noexcept { return m_pOwner; }
  void OnSeriesMouseEvent(int event, QPoint point, QCPAbstractPlottable* series, unsigned pointIndex) override;

private:
  QObject* m_pOwner = nullptr;
};
