// The ride view's range lines and picked times: a released frame line writes the frequency
// panel's frame edits, a released boundary line moves its pair on every chart and sets the
// stop window of travel 0, and a picked time shows each chart's value in a balloon label.
#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "evaluation/QuantityUnits.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/PanelNumbers.h"
#include "rideview/QuantityUnitText.h"

namespace {

constexpr int kCursorsFrameStartEdit = 1057;
constexpr int kCursorsFrameEndEdit = 1059;

// The axis value at a line's pixel, so that the value is that of a whole pixel.
double CursorsValueAtLine(const CChartCursorFrame& line) {
  return AxisPixelToValue(line.GetAxis(), line.GetPixelPosition());
}

bool CursorsOwnsLine(const MORVASKCHARTDEF& def, unsigned cursorId) {
  const auto& pair = def.pBoundaryCursor;
  return pair[0] && pair[1] && (pair[0]->GetCursorId() == cursorId || pair[1]->GetCursorId() == cursorId);
}

}  // namespace

void CMorvaskViewDlg::OnChartCursorMoved(unsigned cursorId) {
  if (m_pFrameStartCursor && m_pFrameEndCursor &&
      (cursorId == m_pFrameStartCursor->GetCursorId() || cursorId == m_pFrameEndCursor->GetCursorId())) {
    if (AnalysedChart() < 0) return;
    auto* startEdit = qobject_cast<QLineEdit*>(Control(kCursorsFrameStartEdit));
    auto* endEdit = qobject_cast<QLineEdit*>(Control(kCursorsFrameEndEdit));
    if (!startEdit || !endEdit) return;
    const double a = CursorsValueAtLine(*m_pFrameStartCursor);
    const double b = CursorsValueAtLine(*m_pFrameEndCursor);
    // The edits' handlers take the frame over, so it always runs from the smaller time on.
    startEdit->setText(PanelNumberText(std::min(a, b), 3));
    endEdit->setText(PanelNumberText(std::max(a, b), 3));
    return;
  }

  const MORVASKCHARTDEF* moved = nullptr;
  for (const MORVASKCHARTDEF& def : m_chartDefs)
    if (CursorsOwnsLine(def, cursorId)) moved = &def;
  if (!moved) return;
  const double t1 = CursorsValueAtLine(*moved->pBoundaryCursor[0]);
  const double t2 = CursorsValueAtLine(*moved->pBoundaryCursor[1]);
  for (MORVASKCHARTDEF& def : m_chartDefs) {
    if (!def.pBoundaryCursor[0] || !def.pBoundaryCursor[1]) continue;
    def.pBoundaryCursor[0]->SetValue(t1);
    def.pBoundaryCursor[1]->SetValue(t2);
  }
  // A running worker writes the stop windows itself: the window is left to it.
  const double dt = m_evaluator.m_dSamplePeriod;
  if (m_evaluator.m_nTravels < 1 || IsEngineBusy() || !std::isfinite(dt) || dt <= 0.0) return;
  m_evaluator.m_stopWindow[0].nStart = static_cast<int32_t>(std::trunc(std::min(t1, t2) / dt));
  m_evaluator.m_stopWindow[0].nEnd = static_cast<int32_t>(std::trunc(std::max(t1, t2) / dt));
}

void CMorvaskViewDlg::OnChartCursorTime(double time) {
  if (m_bSpectrumShown) return;
  for (int d = 0; d < kMorvaskTimeCharts; ++d) {
    MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(d)];
    if (!def.pChart) continue;
    const int q = def.nQuantity;
    const double distance = m_evaluator.GetValueAtTime(time, RIDEQ_DISTANCE);
    const double value = m_evaluator.GetValueAtTime(time, q);
    const double period = m_evaluator.GetSamplePeriod(q);
    const double index = period > 0.0 ? std::trunc(time / period) : -1.0;
    const QString text = ValueLabelText(q, value, distance);

    QCPGraph* series = def.pChart->GetSeriesCount() > 0 ? def.pChart->GetSeries(0) : nullptr;
    if (!series || !(index >= 0.0 && index < series->dataCount())) continue;
    PlaceValueLabel(d, series, static_cast<int>(index), text);
    def.pChart->RefreshCtrl();
  }
}

void CMorvaskViewDlg::DropCursorTimeLabel(int chart) {
  if (chart < 0 || chart >= kMorvaskTimeCharts) return;
  m_chartDefs[static_cast<size_t>(chart)].pCursorTimeLabel = nullptr;
  m_cursorTimeLabels[static_cast<size_t>(chart)].reset();
}

std::unique_ptr<CChartBalloonLabel> CMorvaskViewDlg::MakeInfoToolLabel(QCPGraph* series, int index, const QString& text) {
  auto label = std::make_unique<CChartBalloonLabel>(series, index, text);
  label->SetFont(ProfileFont(QStringLiteral("KurvenInfoToolFont"), QStringLiteral("Times New Roman"), 10));
  label->SetColours(ProfileColour(QStringLiteral("KurvenInfoTool"), QStringLiteral("LineColor"), 0),
                    ProfileColour(QStringLiteral("KurvenInfoTool"), QStringLiteral("BackColor"), 0xE1FFFF));
  return label;
}
