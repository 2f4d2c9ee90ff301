/*
 * Translates a mouse event on a plotted series into one posted message for the owner, turning the
 * mouse pixel into axis values through the series' own axes.
 */
#include "charts/CChartCustomMouseListener.h"

#include <qcustomplot.h>

#include <utility>

#include "charts/CChartCtrl.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

void CChartCustomMouseListener::OnSeriesMouseEvent(int event, QPoint point, QCPAbstractPlottable* series,
                                                   unsigned pointIndex) {
  switch (event) {
    case CHART_MOUSE_MOVE: {
      if (auto* chart = series ? dynamic_cast<CChartCtrl*>(series->parentPlot()) : nullptr) {
        // The pointer changes on the chart itself, so this part works with no owner set.
        chart->SetCursorHandle(pointIndex == kChartNoPoint ? Qt::ArrowCursor : Qt::CrossCursor);
      }
      float x = -1.0f;
      float y = -1.0f;
      if (series) {
        x = static_cast<float>(series->keyAxis()->pixelToCoord(point.x()));
        y = static_cast<float>(series->valueAxis()->pixelToCoord(point.y()));
      }
      if (m_pOwner) PostMessage(m_pOwner, WM_CHART_VALUE_AT, 0, 0, MakeMessagePayload(std::pair<float, float>(x, y)));
      break;
    }
    case CHART_LBUTTON_DOWN:
    case CHART_RBUTTON_DBLCLK: {
      // A move without a series still posts its (−1, −1) pair, but here there is no key axis to
      // convert with, so nothing is sent.
      if (!series || !m_pOwner) break;
      const double value = series->keyAxis()->pixelToCoord(point.x());
      PostMessage(m_pOwner, event == CHART_LBUTTON_DOWN ? WM_CHART_CURSOR_TIME : WM_EVAL_RANGE_POINT, 0, 0,
                  MakeMessagePayload(value));
      break;
    }
    default:
      break;
  }
}
