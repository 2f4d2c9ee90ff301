#pragma once
// A balloon label on a series point: a framed text above the point with a pointer line down
// to it. The chart owns its parts (QCustomPlot items); the label follows zoom and scrolling.
#include <QString>

#include "platform/ColorRef.h"

class QCPGraph;
class QCPItemLine;
class QCPItemText;
class QCPItemTracer;
class CChartFont;

class CChartBalloonLabel {
public:
  // Anchored at point `index` of the series (the last point when index is beyond the end).
  CChartBalloonLabel(QCPGraph* series, int index, const QString& text);

  void SetText(const QString& text);
  QString GetText() const;
  void SetFont(const CChartFont& font);
  void SetColours(COLORREF line, COLORREF background);
  void SetVisible(bool visible);
  bool IsVisible() const;

private:
  QCPItemTracer* m_pAnchor;
  QCPItemText* m_pText;
  QCPItemLine* m_pPointer;
};
