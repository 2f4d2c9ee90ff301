/*
 * Drives a chart with made-up mouse input and collects what the chart reports back. LayOut comes
 * first, because pixel positions mean something only once the axes have their range and place. The
 * mouse helpers return after the chart has handled the event, but its messages are posted and
 * reach the sink's lists only with Deliver. The lists grow until a test clears them.
 */
#pragma once
// Mouse events sent straight to a chart (no window needs to be shown), and a receiver that
// keeps the payloads of the chart messages it gets.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <utility>
#include <vector>

#include "charts/CChartCtrl.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"

namespace charttest {

inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  // The buttons are those held after the event, so a release has none. A move carries the left
  // button as held, even when no press came before it.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                    buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}
inline void Press(QWidget& w, QPoint at) { SendMouse(w, QEvent::MouseButtonPress, at); }
inline void Move(QWidget& w, QPoint at) { SendMouse(w, QEvent::MouseMove, at); }
inline void Release(QWidget& w, QPoint at) { SendMouse(w, QEvent::MouseButtonRelease, at); }

// A chart of `width` × `height` with both axes 0..100, laid out.
inline void LayOut(CChartCtrl& chart, int width = 600, int height = 400) {
  chart.resize(width, height);
  chart.setViewport(QRect(0, 0, width, height));  // a hidden widget gets no resize event
  chart.GetBottomAxis()->setRange(0, 100);
  chart.GetLeftAxis()->setRange(0, 100);
  // Converting between values and pixels relies on the layout that this replot computes.
  chart.replot();
}

// Receives the chart messages and keeps what they carry.
class CChartMessageSink : public QWidget {
public:
  std::vector<unsigned> movedCursors;
  std::vector<std::pair<float, float>> valuesAt;
  std::vector<double> cursorTimes;
  std::vector<double> rangePoints;
  std::vector<WPARAM> refreshed;
  std::vector<WPARAM> doubleClicks;

  // Delivers what is waiting for any receiver in this thread, not only for the sink.
  void Deliver() { QCoreApplication::sendPostedEvents(); }

private:
  LRESULT OnMoved(WPARAM w, LPARAM) {
    movedCursors.push_back(static_cast<unsigned>(w));
    return 0;
  }
  LRESULT OnValueAt(PROGRAMMESSAGE& m) {
    // A message without this payload leaves no entry, so a test that counts entries notices it.
    if (auto* v = m.Payload<std::pair<float, float>>()) valuesAt.push_back(*v);
    return 0;
  }
  LRESULT OnTime(PROGRAMMESSAGE& m) {
    if (auto* v = m.Payload<double>()) cursorTimes.push_back(*v);
    return 0;
  }
  LRESULT OnRange(PROGRAMMESSAGE& m) {
    if (auto* v = m.Payload<double>()) rangePoints.push_back(*v);
    return 0;
  }
  LRESULT OnRefreshed(WPARAM w, LPARAM) {
    refreshed.push_back(w);
    return 0;
  }
  LRESULT OnDblClk(WPARAM w, LPARAM) {
    doubleClicks.push_back(w);
    return 0;
  }
  // Declared after the lists, so they exist before the map is built and outlive it.
  CMessageMap m_map{this,
                    {
                        {WM_CHART_CURSOR_MOVED, &CChartMessageSink::OnMoved},
                        {WM_CHART_VALUE_AT, &CChartMessageSink::OnValueAt},
                        {WM_CHART_CURSOR_TIME, &CChartMessageSink::OnTime},
                        {WM_EVAL_RANGE_POINT, &CChartMessageSink::OnRange},
                        {WM_CHART_REFRESHED, &CChartMessageSink::OnRefreshed},
                        {WM_CHART_DBLCLK, &CChartMessageSink::OnDblClk},
                    }};
};

}  // namespace charttest
