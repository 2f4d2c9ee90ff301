/*
 * Clears chart definitions and marks without deleting the chart objects they point to.
 */
#include "rideview/MorvaskChartDef.h"

void DestroyChartMark(MORVASKCHARTMARK& mark) {
  mark.pCursor = nullptr;
  mark.dTime = 0.0;
  mark.strLabel.clear();
}

void MORVASKCHARTDEF::Reset() {
  pChart = nullptr;
  pLimitLine = {};
  // Time and label stay behind; the null cursor alone marks the slot as empty.
  for (MORVASKCHARTMARK& mark : marks) mark.pCursor = nullptr;
  pBoundaryCursor = {};
  pInfoText = nullptr;
  bLimitLinesSet = false;
  pPeakMarker = {};
  nPeakMarkers = 0;
  bVisible = true;
  nSpeedSerieId = 0;
  nBottomMargin = -1;
  pCursorTimeLabel = pRangeStartLabel = pRangeEndLabel = nullptr;
}
