#pragma once
// A balloon label on a series point: a framed text above the point with a pointer line down
// to it. The chart owns its parts (QCustomPlot items); the label follows zoom and scrolling.
// Destroying the label removes its parts from the chart, unless the chart is gone already.
#include <QPointer>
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
  ~CChartBalloonLabel();
  CChartBalloonLabel(const CChartBalloonLabel&) = delete;
  CChartBalloonLabel& operator=(const CChartBalloonLabel&) = delete;

  // Moves the label to point `index` of its series (clamped to the series' points).
  void SetPointIndex(int index);
  int GetPointIndex() const noexcept { return m_nIndex; }

  void SetText(const QString& text);
  QString GetText() const;
  void SetFont(const CChartFont& font);
  void SetColours(COLORREF line, COLORREF background);
  void SetVisible(bool visible);
  bool IsVisible() const;

private:
  QPointer<QCPGraph> m_pSeries;
  int m_nIndex = 0;
  QPointer<QCPItemTracer> m_pAnchor;
  QPointer<QCPItemText> m_pText;
  QPointer<QCPItemLine> m_pPointer;
};
