// The ride view's value labels stepped by the hot keys (Ctrl+Left, Ctrl+Right: one sample on
// every chart, never before the first nor past the last sample of a chart's curve), and the
// value and time under the mouse in static 1356.
#include <QLabel>

#include <algorithm>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "evaluation/QuantityUnits.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/PanelNumbers.h"
#include "rideview/QuantityUnitText.h"

namespace {

// The mouse listener's "no point" value.
constexpr float kCursorStepNoPoint = -1.0f;

}  // namespace

// Takes value and distance in the evaluator's units and converts both here, so callers must not
// apply a factor first. A distance label ends after the first part, as the second would repeat it.
QString CMorvaskViewDlg::ValueLabelText(int quantity, double value, double distance) {
  QString text = QStringLiteral("%1 %2").arg(PanelNumberText(value * GetQuantityUnitFactor(quantity), GetQuantityDecimals(quantity) + 1),
                                             FormatQuantityUnit(quantity));
  if (quantity == RIDEQ_DISTANCE) return text;
  const int distanceUnit = ReadSettingInt("Units", "Distance");
  return text + QStringLiteral(" @ %1 %2").arg(PanelNumberText(distance * GetQuantityUnitFactor(RIDEQ_DISTANCE),
                                                                GetDistanceUnitDecimals(distanceUnit)),
                                                GetDistanceUnitName(distanceUnit));
}

// An existing label is only moved, and the series is then ignored. This relies on plotting having
// dropped the label along with its old curve.
void CMorvaskViewDlg::PlaceValueLabel(int chart, QCPGraph* series, int index, const QString& text) {
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chart)];
  if (def.pCursorTimeLabel) {
    def.pCursorTimeLabel->SetText(text);
    def.pCursorTimeLabel->SetPointIndex(index);
    return;
  }
  m_cursorTimeLabels[static_cast<size_t>(chart)] = MakeInfoToolLabel(series, index, text);
  // The array owns the label; the chart's definition holds a plain pointer to it.
  def.pCursorTimeLabel = m_cursorTimeLabels[static_cast<size_t>(chart)].get();
}

void CMorvaskViewDlg::OnCursorStep(int step) { StepCursor(step); }

// The first chart that has a label gives the position, and every chart with a curve then gets its
// label at that index. From index 10 a step of 1 leads to 11, but a curve of 8 samples stops at 7.
// Without any label nothing happens.
void CMorvaskViewDlg::StepCursor(int step) {
  const auto first = std::find_if(m_chartDefs.begin(), m_chartDefs.end(),
                                  [](const MORVASKCHARTDEF& def) { return def.pCursorTimeLabel != nullptr; });
  if (first == m_chartDefs.end()) return;
  // Added in 64 bits so that a large step cannot overflow.
  const long long wanted = std::max(0LL, static_cast<long long>(first->pCursorTimeLabel->GetPointIndex()) + step);
  for (int d = 0; d < kMorvaskTimeCharts; ++d) {
    MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(d)];
    QCPGraph* series = def.pChart && def.pChart->GetSeriesCount() > 0 ? def.pChart->GetSeries(0) : nullptr;
    // An empty curve has no last sample; the limit below would become -1.
    if (!series || series->dataCount() == 0) continue;
    // A label stops at the curve's last sample.
    const int k = static_cast<int>(std::min<long long>(wanted, series->dataCount() - 1));
    const int q = def.nQuantity;
    const uint32_t index = static_cast<uint32_t>(k);
    // Read from the evaluator rather than the curve, whose points already contain the display
    // factor that ValueLabelText applies.
    const QString text = ValueLabelText(q, m_evaluator.GetValue(q, index), m_evaluator.GetValue(RIDEQ_DISTANCE, index));
    CChartCtrl& chart = *def.pChart;
    chart.EnableRefresh(false);
    PlaceValueLabel(d, series, k, text);
    chart.RefreshCtrl();
    chart.EnableRefresh(true);
  }
}

void CMorvaskViewDlg::OnChartValueAt(float time, float value) {
  auto* label = qobject_cast<QLabel*>(Control(IDC_VALUE_AT));
  if (!label) return;
  // Either coordinate equal to the marker clears the text. The exact comparison works because -1
  // has an exact float form.
  if (time == kCursorStepNoPoint || value == kCursorStepNoPoint) {
    label->setText(QString());
    return;
  }
  label->setText(QStringLiteral("%1 @ %2").arg(PanelNumberText(value, 3), PanelNumberText(time, 3)));
}
