#pragma once
// One time chart of the ride view (MORVASKCHARTDEF) and one boundary mark on it
// (MORVASKCHARTMARK). The view keeps four definitions, one per time chart, in the order top
// chart (0), X (1), Y (2), Z (3). The cursors and labels they point to belong to the chart.
#include <QString>

#include <array>

class CChartCtrl;
class CChartCursor;
class CChartCursorFrame;
class CChartCursorInfoText;
class CChartDragLineCursor;
class CChartBalloonLabel;

inline constexpr int kMorvaskTimeCharts = 4;
inline constexpr int kMorvaskMaxMarks = 400;

struct MORVASKCHARTMARK {
  CChartCursor* pCursor = nullptr;  // the mark's line; null = an empty slot
  double dTime = 0.0;               // s
  QString strLabel;
};

// Releases a mark's label and empties the slot (the cursor is removed by its chart's owner).
void DestroyChartMark(MORVASKCHARTMARK& mark);

struct MORVASKCHARTDEF {
  CChartCtrl* pChart = nullptr;
  std::array<CChartDragLineCursor*, 2> pLimitLine{};     // upper (0) and lower (1)
  std::array<MORVASKCHARTMARK, kMorvaskMaxMarks> marks{};
  std::array<CChartCursorFrame*, 2> pBoundaryCursor{};
  CChartCursorInfoText* pInfoText = nullptr;
  bool bLimitLinesSet = false;
  int nQuantity = 0;  // RIDEQUANTITY shown; 0 = an additional sensor series
  std::array<CChartCursor*, kMorvaskMaxMarks> pPeakMarker{};
  int nPeakMarkers = 0;
  bool bVisible = true;
  unsigned nSpeedSerieId = 0;  // the speed overlay (a series index + 1), 0 = none
  int nBottomMargin = -1;      // the chart's own bottom-axis margin; -1 until the first layout
  CChartBalloonLabel* pCursorTimeLabel = nullptr;
  CChartBalloonLabel* pRangeStartLabel = nullptr;
  CChartBalloonLabel* pRangeEndLabel = nullptr;

  // Back to a fresh definition; the quantity is kept.
  void Reset();
};
