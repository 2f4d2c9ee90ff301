// The ride view's axis commands: a vector sum of the raw axes on the top chart, and the raw,
// ISO-weighted or FIR-filtered axes on the X, Y and Z charts; and the chart reports.
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>


#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "platform/CWaitCursor.h"
#include "rideview/CMorvaskViewDlg.h"

#include "projects/MeasKind.h"
#include "rideview/PanelNumbers.h"
#include "rideview/RideReportRegistry.h"
#include "rideview/RideViewTexts.h"

namespace {

constexpr int kAxisChartsIsoReportUser = 3;
constexpr int kAxisChartsIsoReportId = 200;

int AxisChartsAccUnit() { return ReadSettingInt("Units", "Acceleration"); }


// One axis chart of a command: chart index, quantity and curve name.
struct AXISCHARTROW {
  int chart;
  int quantity;
  QString name;
};

}  // namespace

int CMorvaskViewDlg::ChooseFromButtonMenu(int buttonId, const QStringList& items) {
  QWidget* button = Control(buttonId);
  const QPoint topLeft = button ? button->mapToGlobal(QPoint(0, button->height() - 3)) : QCursor::pos();
  if (m_chooseFromMenu) return m_chooseFromMenu(items, topLeft);
  QMenu menu(this);
  for (int i = 0; i < items.size(); ++i) menu.addAction(items[i])->setData(i + 1);
  const QAction* chosen = menu.exec(topLeft);
  return chosen ? chosen->data().toInt() : 0;
}

void CMorvaskViewDlg::ShowVectorChart() {
  const QString acceleration = UiTextOfId(kRideTextAcceleration);
  const QStringList items = {QStringLiteral("%1: X, Y").arg(acceleration), QStringLiteral("%1: X, Z").arg(acceleration),
                             QStringLiteral("%1: Y, Z").arg(acceleration), QStringLiteral("%1: X, Y, Z").arg(acceleration)};
  const int chosen = ChooseFromButtonMenu(IDC_VECTOR, items);
  const int unit = AxisChartsAccUnit();
  if (chosen < 1 || chosen > 4) return;
  CWaitCursor wait;
  static constexpr const char* kAxisChartsVectorNames[4] = {"X,Y", "X,Z", "Y,Z", "X,Y,Z"};
  const int quantity = RIDEQ_VECTOR_XY + chosen - 1;
  const QString name = QStringLiteral("%1 %2").arg(UiTextOfId(kRideTextVector), QLatin1String(kAxisChartsVectorNames[chosen - 1]));
  PlotQuantity(0, quantity, GetAccUnitDecimals(unit), GetAccUnitName(unit), GetAccUnitFactor(ACC_MS2, unit),
               ProfileColour(QStringLiteral("VR3Chart"), QStringLiteral("ChartColorVector"), 0xA00000), name);
  SelectTravel(m_nCurrentTravel, true);
}

// Draws the three axis charts, scales them and zooms to the current travel.
static void PlotAxisCharts(CMorvaskViewDlg& view, const AXISCHARTROW (&rows)[3]) {
  const int unit = AxisChartsAccUnit();
  static constexpr const char* kAxisChartsColourKeys[3] = {"ChartColorAccAxisX", "ChartColorAccAxisY", "ChartColorAccAxisZ"};
  for (int i = 0; i < 3; ++i)
    view.PlotQuantity(rows[i].chart, rows[i].quantity, GetAccUnitDecimals(unit), GetAccUnitName(unit),
                      GetAccUnitFactor(ACC_MS2, unit), SettingColour(QStringLiteral("VR3Chart"), QLatin1String(kAxisChartsColourKeys[i])),
                      rows[i].name);
  view.ApplyAxisScaling();
  view.SelectTravel(view.CurrentTravel(), true);
}

void CMorvaskViewDlg::OnRawDataCharts() {
  CWaitCursor wait;
  PlotAxisCharts(*this, {{1, RIDEQ_ACC_X, QStringLiteral("X")}, {2, RIDEQ_ACC_Y, QStringLiteral("Y")}, {3, RIDEQ_ACC_Z, QStringLiteral("Z")}});
}

void CMorvaskViewDlg::OnIsoCharts() {
  CWaitCursor wait;
  PlotAxisCharts(*this, {{1, RIDEQ_WEIGHTED_X, QStringLiteral("ISO X")},
                         {2, RIDEQ_WEIGHTED_Y, QStringLiteral("ISO Y")},
                         {3, RIDEQ_WEIGHTED_Z, QStringLiteral("ISO Z")}});
}

void CMorvaskViewDlg::OnFirFilterCharts() {
  // The evaluation and the vibration worker filter into the same arrays.
  if (IsEngineBusy()) return;
  auto* edit = qobject_cast<QLineEdit*>(Control(IDC_FILTER_EDIT));
  if (!edit) return;
  const std::optional<int> cutoff = ParseLeadingInt(edit->text());
  if (!cutoff) {
    edit->clear();
    return;
  }
  const QString lowPass = UiTextOfId(kRideTextLowPass), highPass = UiTextOfId(kRideTextHighPass);
  const int chosen = ChooseFromButtonMenu(IDC_FILTER, {QStringLiteral("%1 Hz %2").arg(*cutoff).arg(lowPass),
                                                       QStringLiteral("%1 Hz %2").arg(*cutoff).arg(highPass)});
  if (chosen != 1 && chosen != 2) return;
  // The menu ran events: a worker may have started meanwhile.
  if (IsEngineBusy()) return;
  CWaitCursor wait;
  const QString kind = chosen == 1 ? lowPass : highPass;
  if (!m_evaluator.ApplyFirFilter(*cutoff, chosen == 1, false)) return;
  const auto name = [&](const char* axis) { return QStringLiteral("%1 %2Hz %3").arg(QLatin1String(axis)).arg(*cutoff).arg(kind); };
  PlotAxisCharts(*this, {{1, RIDEQ_FIR_X, name("X")}, {2, RIDEQ_FIR_Y, name("Y")}, {3, RIDEQ_FIR_Z, name("Z")}});
}

void CMorvaskViewDlg::PrintReport() {
  // The reports read the engine's results: not while a worker writes them.
  if (IsEngineBusy()) return;
  const RIDECHARTREPORT report = ChooseRideChartReport(m_bChartMaximised, m_bSpectrumShown);
  PrintRideReport(report.nUser, report.nReportId);
}

// The ISO report has no buffer-simulation callbacks: those recordings print with the set of
// every other file type code.
void CMorvaskViewDlg::PrintIsoReport() {
  if (IsEngineBusy()) return;
  const int code = m_measurement.kind == MEASKIND_BUFFER ? kRideReportOtherFileTypes : m_measurement.kind;
  PrintRideReport(kAxisChartsIsoReportUser, kAxisChartsIsoReportId, code);
}
