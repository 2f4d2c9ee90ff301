#pragma once
// A balloon label on a series point: a framed text above the point with a pointer line down
// to it. The chart owns its parts (QCustomPlot items); the label follows zoom and scrolling.
// A balloon that would stand above the plot hangs below its point instead, and one that
// would pass a side of the plot is moved in, so that it is read whole inside the chart.
// Destroying the label removes its parts from the chart, unless the chart is gone already.
#include <QMetaObject>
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

  // How far above its point the balloon's lower edge stands, in pixels (30 at first).
  void SetHeightAbovePoint(int pixels);

  void SetText(const QString& text);
  QString GetText() const;
  void SetFont(const CChartFont& font);
  void SetColours(COLORREF line, COLORREF background);
  void SetVisible(bool visible);
  bool IsVisible() const;

private:
  // Puts the text above or below its point and inside the plot's sides (after each layout).
  void FollowRoom();

  QPointer<QCPGraph> m_pSeries;
  int m_nHeight = 30;
  QMetaObject::Connection m_layoutConnection;
  int m_nIndex = 0;
  QPointer<QCPItemTracer> m_pAnchor;
  QPointer<QCPItemText> m_pText;
  QPointer<QCPItemLine> m_pPointer;
};
