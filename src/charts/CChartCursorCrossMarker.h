#pragma once
// A small cross (20 × 20 px) at a data point, and a text in the plot's top-left corner. Both
// follow the mouse unless fixed; the creator fixes them and sets the values or the text.
#include <QString>

#include "charts/CChartCursor.h"

class CChartCursorCrossMarker : public CChartCursor {
public:
  CChartCursorCrossMarker(CChartCtrl* chart, QCPAxis* horizontalAxis, QCPAxis* verticalAxis);

  void SetValues(double x, double y) noexcept {
    m_dXValue = x;
    m_dYValue = y;
  }
  void OnMouseMove(QPoint point) override;
  void Draw(QPainter& painter) override;

protected:
  QCPAxis* m_pHorizontalAxis;
  QCPAxis* m_pVerticalAxis;
  int m_nXPixel = 0;
  int m_nYPixel = 0;
  double m_dXValue = 0.0;
  double m_dYValue = 0.0;
};

// Drawn at (plot left + 10, plot top + 10) in the vertical axis's tick font and text colour,
// and only when it fits wholly inside the plot.
class CChartCursorInfoText : public CChartCursorCrossMarker {
public:
  using CChartCursorCrossMarker::CChartCursorCrossMarker;

  void SetText(const QString& text) { m_strText = text; }
  const QString& GetText() const noexcept { return m_strText; }
  void Draw(QPainter& painter) override;

private:
  QString m_strText;
};
