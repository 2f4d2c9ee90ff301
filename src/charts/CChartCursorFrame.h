#pragma once
// One edge of a draggable range on an axis, or a single movable line (no partner).
//
// A range is two lines that name each other as partner; the one with the smaller pixel is
// the start edge: it alone draws the frame between the two, chooses the mouse pointer and
// drags the whole range. A press within 3 px of a line grabs that line; a press on the start
// edge's range more than 3 px inside both edges drags the range. When an edge is dragged
// past its partner the start role moves with it. Every left release inside the plot reports
// the line's value to its listeners, dragged or not, and switches the chart's mouse zoom on.
//
// Build a range: the end line with no partner, then the start line with the end line as
// partner, SetStartEdge(true) on it; attach both, give them a colour and a listener, then
// SetValue on both.
#include <QObject>

#include "charts/CChartCursor.h"

class CChartCursorFrame : public CChartCursor {
public:
  static constexpr int kGrabPixels = 3;

  CChartCursorFrame(CChartCtrl* chart, QCPAxis* axis, CChartCursorFrame* partner = nullptr);
  ~CChartCursorFrame() override;

  // Places the line at `value` and redraws the chart.
  void SetValue(double value);
  double GetValue() const noexcept { return m_dValue; }
  // The axis pixel of the value now (the axis middle when its ends are equal).
  int GetPixelPosition() const;
  int GetStoredPixel() const noexcept { return m_nPixel; }

  bool IsStartEdge() const noexcept { return m_bStartEdge; }
  void SetStartEdge(bool start) noexcept { m_bStartEdge = start; }
  CChartCursorFrame* GetPartner() const noexcept { return m_pPartner; }
  QCPAxis* GetAxis() const noexcept { return m_pAxis; }
  bool IsDraggingEdge() const noexcept { return m_bDraggingEdge; }
  bool IsDraggingRange() const noexcept { return m_bDraggingRange; }

  void OnMouseMove(QPoint point) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;
  void Draw(QPainter& painter) override;

private:
  int Position(QPoint point) const;
  void PlaceAtPixel(int pixel);

  QCPAxis* m_pAxis;
  CChartCursorFrame* m_pPartner;
  bool m_bDraggingEdge = false;
  int m_nPixel = 0;
  double m_dValue = 0.0;
  bool m_bStartEdge = false;
  bool m_bDraggingRange = false;
  int m_nLastPosition = 0;
};

// Posts WM_CHART_CURSOR_MOVED (wParam the cursor's id) to its owner for every reported move.
// Owners embed it and set themselves as owner; with no owner nothing is posted.
class CChartCursorFrameListener : public CChartCursorListener {
public:
  void SetOwner(QObject* owner) noexcept { m_pOwner = owner; }
  QObject* GetOwner() const noexcept { return m_pOwner; }
  void OnCursorMove(CChartCursor* cursor, double xValue, double yValue) override;

private:
  QObject* m_pOwner = nullptr;
};
