// The optimal rope tensioning of the chart window. The computation runs on a worker thread and
// reads only the measurement file; the names, the pointer and the button change on the
// user-interface thread when it has ended. Closing the window stops and joins the worker.
#include <QApplication>
#include <QPushButton>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "charts/CChartViewDlg.h"
#include "platform/ThreadHandOver.h"

void CChartViewDlg::OnOptimalTensioning() {
  if (m_bTensioning) return;
  ShowLegendForTool();
  m_bTensioning = true;
  m_pTensioningButton->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (m_tensioningThread.joinable()) m_tensioningThread.join();
  const QString path = m_request.path;
  const double factor = m_dUnitFactor;
  const int seriesCount = m_pChart->GetSeriesCount();
  const unsigned run = ++m_nTensioningRun;
  m_tensioningThread = std::jthread([this, path, factor, seriesCount, run](std::stop_token stop) {
    TENSIONINGRESULT result = ComputeOptimalTensioning(path, factor, stop);
    if (stop.stop_requested()) return;
    HandOverTo(this, [this, result = std::move(result), seriesCount, run] { OnTensioningDone(result, seriesCount, run); });
  });
}

void CChartViewDlg::OnTensioningDone(const TENSIONINGRESULT& result, int seriesCount, unsigned run) {
  if (!m_bTensioning || run != m_nTensioningRun) return;  // a run that was stopped
  if (m_tensioningThread.joinable()) m_tensioningThread.join();
  if (result.bLoaded && !result.bStopped && seriesCount >= 2) {
    CChartCtrl& chart = *m_pChart;
    chart.EnableRefresh(false);
    for (std::size_t k = 0; k < result.channels.size() && k < result.deviations.size(); ++k) {
      if (static_cast<int>(k) < chart.GetSeriesCount())
        chart.GetSeries(static_cast<int>(k))->setName(TensioningSeriesName(result.channels[k], result.deviations[k]));
    }
    chart.RefreshCtrl();
    chart.EnableRefresh(true);
  }
  EndTensioning();
}

void CChartViewDlg::EndTensioning() {
  QApplication::restoreOverrideCursor();
  m_bTensioning = false;
  m_pTensioningButton->setEnabled(true);
}

void CChartViewDlg::StopTensioning() {
  if (m_tensioningThread.joinable()) {
    m_tensioningThread.request_stop();
    m_tensioningThread.join();
  }
  if (m_bTensioning) EndTensioning();
}
