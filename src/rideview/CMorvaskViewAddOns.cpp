// The ride view's add-on evaluations: the vibration run (its report follows stage 11) and the
// emergency stop of the first travel with its charts and its report.
#include <QApplication>

#include <algorithm>

#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "platform/CWaitCursor.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideReportKind.h"
#include "rideview/RideViewTexts.h"

namespace {

constexpr int kAddOnEStopReportId = 258;
constexpr int kAddOnTextEStopAnalysis = 605;
constexpr int kAddOnRideMonitorFileType = 22;
// A decimal setting of the section EStopAnalysis, its stored thousandths read as an unsigned
// number.
double EStopSetting(const char* key) { return static_cast<unsigned>(ReadSettingInt("EStopAnalysis", key)) / 1000.0; }

}  // namespace

QString RideEStopFilterLabel(double frequency) {
  return QStringLiteral("Z %1Hz %2").arg(PrintfFixed(frequency, 0), UiTextOfId(kRideTextLowPass));
}

void CMorvaskViewDlg::OnVibrationAddOn() {
  // One engine job per view: the run shares the engine's arrays with the ride evaluation.
  if (IsEngineBusy()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Stage 11 restores the cursor and prints the report.
  if (m_evaluator.StartVibrationPeaks())
    HoldEngineCommands();
  else
    QApplication::restoreOverrideCursor();
}

void CMorvaskViewDlg::OnEStopAddOn() {
  if (IsEngineBusy()) return;
  CWaitCursor wait;
  const float frequency = static_cast<float>(EStopSetting("LPFilterFreq"));
  const double limit = EStopSetting("PeakLimit");
  m_evaluator.EvaluateEStop(m_EStopResult, frequency, limit);
  if (!m_EStopResult.bValid) {
    // No travel, or the filter could not be applied: the charts stay, no report.
    const int reason = m_evaluator.m_nTravels <= 0 ? kRideTextNoTravel : kRideTextError;
    SetStatus(kIconError, UiTextOfId(kAddOnTextEStopAnalysis) + QStringLiteral(": ") + UiTextOfId(reason), false, true);
    return;
  }

  const int accUnit = ReadSettingInt("Units", "Acceleration");
  const int distUnit = ReadSettingInt("Units", "Distance");
  const QString section = QStringLiteral("VR3Chart");
  PlotQuantity(0, RIDEQ_ACC_Z, GetAccUnitDecimals(accUnit), GetAccUnitName(accUnit), GetAccUnitFactor(ACC_MS2, accUnit),
               0x000000, QStringLiteral("Z"));
  PlotQuantity(1, RIDEQ_FIR_Z, GetAccUnitDecimals(accUnit), GetAccUnitName(accUnit), GetAccUnitFactor(ACC_MS2, accUnit),
               SettingColour(section, QStringLiteral("ChartColorAccAxisZ")), RideEStopFilterLabel(frequency));
  PlotSpeed(2, true, 0);
  PlotQuantity(3, RIDEQ_DISTANCE, GetDistanceUnitDecimals(distUnit), GetDistanceUnitName(distUnit),
               GetDistanceUnitFactor(DIST_M, distUnit), SettingColour(section, QStringLiteral("ChartColorDistance")),
               UiTextOfId(kRideTextDistance));

  // The first travel up to the later of its end and the stop window's end.
  const double dt = m_evaluator.m_dSamplePeriod;
  const double a = m_evaluator.m_travel[0].nMoveStart * dt;
  const double hi = std::max(m_evaluator.m_travel[0].nMoveEnd, m_evaluator.m_stopWindow[0].nEnd) * dt;
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) {
    if (CChartCtrl* c = m_chartDefs[static_cast<size_t>(chart)].pChart) {
      c->xAxis->setRange(std::min(a, hi), std::max(a, hi));
      c->RefreshCtrl();
    }
    DrawBoundaries(BOUNDARY_ESTOP_WINDOW, chart);
    SetChartInfoText(chart, QString());
  }
  // Ride-monitor recordings print this report with the acceleration device's callbacks.
  const int code = m_measurement.kind == kAddOnRideMonitorFileType ? kRideReportOtherFileTypes : m_measurement.kind;
  PrintRideReport(RIDEREPORT_ESTOP, kAddOnEStopReportId, code);
}
