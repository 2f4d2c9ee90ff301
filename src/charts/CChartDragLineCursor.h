#pragma once
// A line across the plot at a value of an axis, with an optional text label and, on a
// horizontal axis, a triangle marker at the plot's edge. The label is drawn in the axis's
// tick font only when it fits wholly inside the plot; the line is drawn in any case.
// A line that is not fixed is dragged with the left button (grabbed within 3 px) and reports
// its value to the listeners while it moves.
#include <QFont>
#include <QSize>
#include <QString>

#include "charts/CChartCursor.h"

class CChartDragLineCursor : public CChartCursor {
public:
  CChartDragLineCursor(CChartCtrl* chart, QCPAxis* axis);

  void SetValue(double value);
  double GetValue() const noexcept { return m_dValue; }
  int GetPixel() const noexcept { return m_nPixel; }
  QCPAxis* GetAxis() const noexcept { return m_pAxis; }

  void SetLabel(const QString& label) { m_strLabel = label; }
  const QString& GetLabel() const noexcept { return m_strLabel; }
  void SetLabelAtTop(bool top) noexcept { m_bLabelAtTop = top; }
  void SetLineVisible(bool visible) noexcept { m_bLineVisible = visible; }
  void SetMarker(bool marker) noexcept { m_bMarker = marker; }
  // An even size is drawn (and kept) one larger, so the triangle has a middle pixel.
  void SetMarkerSize(int size) noexcept { m_nMarkerSize = size; }
  int GetMarkerSize() const noexcept { return m_nMarkerSize; }

  void OnMouseMove(QPoint point) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;
  void Draw(QPainter& painter) override;

private:
  QCPAxis* m_pAxis;
  int m_nPixel = 0;
  double m_dValue = 0.0;
  QString m_strLabel;
  // The label's measured size and what it was measured for.
  QSize m_labelExtent;
  QString m_strMeasuredLabel;
  QFont m_measuredFont;
  bool m_bLabelAtTop = true;
  bool m_bLineVisible = true;
  bool m_bMarker = false;
  int m_nMarkerSize = 5;
  bool m_bDragging = false;
};
