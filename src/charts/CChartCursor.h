#pragma once
// Cursors of the chart control and the listener bases.
//
// The control calls OnMouseMove, OnButtonDown and OnButtonUp of every attached cursor for
// mouse moves and left-button presses and releases inside the plotting rectangle, and Draw
// while it draws the chart. A cursor reports a move to its listeners with (x value, y value).
#include <QPoint>

#include <vector>

#include "platform/ColorRef.h"

class QCPAbstractPlottable;
class QCPAxis;
class QPainter;
class CChartCtrl;
class CChartCursor;

class CChartCursorListener {
public:
  virtual ~CChartCursorListener() = default;
  virtual void OnCursorMove(CChartCursor* cursor, double xValue, double yValue) = 0;
};

// Mouse events (CHARTMOUSEEVENT) on a series; pointIndex is the data point near the mouse or
// kChartNoPoint.
class CChartSeriesMouseListener {
public:
  virtual ~CChartSeriesMouseListener() = default;
  virtual void OnSeriesMouseEvent(int event, QPoint point, QCPAbstractPlottable* series, unsigned pointIndex) = 0;
};

class CChartCursor {
public:
  explicit CChartCursor(CChartCtrl* chart);
  virtual ~CChartCursor() = default;
  CChartCursor(const CChartCursor&) = delete;
  CChartCursor& operator=(const CChartCursor&) = delete;

  virtual void OnMouseMove(QPoint point) { (void)point; }
  virtual void OnButtonDown(QPoint point) { (void)point; }
  virtual void OnButtonUp(QPoint point) { (void)point; }
  virtual void Draw(QPainter& painter) = 0;

  // Unique over the program: one counter for all charts.
  unsigned GetCursorId() const noexcept { return m_nCursorId; }
  CChartCtrl* GetChart() const noexcept { return m_pChart; }
  void SetColor(COLORREF colour) noexcept { m_colour = colour; }
  COLORREF GetColor() const noexcept { return m_colour; }
  void RegisterListener(CChartCursorListener* listener);
  // A fixed cursor is placed by value and ignores mouse moves.
  void SetFixed(bool fixed) noexcept { m_bFixed = fixed; }
  bool IsFixed() const noexcept { return m_bFixed; }

protected:
  void CursorMoved(double xValue, double yValue);

  COLORREF m_colour = 0;
  CChartCtrl* m_pChart;
  unsigned m_nCursorId;
  std::vector<CChartCursorListener*> m_listeners;
  bool m_bFixed = false;
};

// Pixel and value of an axis as the cursors use them. An axis whose minimum equals its
// maximum puts every value on its middle: the start pixel plus (horizontal) or minus
// (vertical) half the distance of its end and start pixels, truncated.
bool AxisIsHorizontal(const QCPAxis* axis);
// Left (horizontal) or bottom (vertical) edge of the plot, and the opposite edge.
int AxisStartPixel(const QCPAxis* axis);
int AxisEndPixel(const QCPAxis* axis);
int AxisValueToPixel(const QCPAxis* axis, double value);
double AxisPixelToValue(const QCPAxis* axis, int pixel);
