// The charts of the inspection test view: the looks of the test chart and the hidden report
// chart, the drawing of the active test, and the enlarging of the test chart.
#include <QApplication>

#include "charts/CChartCtrl.h"
#include "charts/CChartStandardAxis.h"
#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "nadr/eval/NadrKindNumbers.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrChartSeries.h"
#include "nadr/files/NadrTestTypes.h"

namespace {
constexpr int kNadrTextTime = 190;

// The result-panel controls an enlarged chart covers, in the order of the visibility table.
constexpr std::array<int, 38> NadrPanelControlsOfChart() {
  std::array<int, 38> ids{1264, 1265, 1266};
  for (int i = 0; i < 35; ++i) ids[static_cast<std::size_t>(3 + i)] = CNADRA17ViewDlg::IDC_RESULT_LINE1 + i;
  return ids;
}
constexpr std::array<int, 38> kNadrPanelControlsOfChart = NadrPanelControlsOfChart();

void NadrSetUpAxis(QCPAxis* axis, const QString& section, COLORREF grid) {
  CChartStandardAxis::Attach(axis);
  ApplyAxisLooks(axis, section, grid);
  axis->setVisible(true);
  axis->setTickLabels(true);
  // Without a scroll bar of its own, the setting is kept for the axis' owner to read.
  axis->setProperty("scrollBar", ReadSettingInt(section.toLatin1().constData(), "ScrollBarEnable") != 0);
}
}  // namespace

void CNADRA17ViewDlg::ApplyChartSettings(CChartCtrl* chart) {
  if (chart == nullptr) return;
  chart->EnableRefresh(false);
  const auto grid = static_cast<COLORREF>(ReadSettingInt("ChartingCtrl", "GridColor"));
  chart->SetZoomEnabled(true);
  chart->SetZoomRectColor(static_cast<COLORREF>(ReadSettingInt("ChartingCtrl", "ZoomRectColor")));
  NadrSetUpAxis(chart->xAxis, QStringLiteral("BottomAxis"), grid);
  chart->xAxis->setLabel(QStringLiteral("%1 %2").arg(UiTextOfId(kNadrTextTime), QStringLiteral(" [s]")));
  chart->setBackground(palette().color(QPalette::Button));
  NadrSetUpAxis(chart->yAxis, QStringLiteral("LeftAxis"), grid);
  chart->yAxis->setLabel(QString());
  NadrSetUpAxis(chart->yAxis2, QStringLiteral("RightAxis"), grid);
  chart->yAxis2->setLabel(QString());
  ApplyLegendLooks(*chart, ShowLegendSetting());
  chart->RefreshCtrl();
  chart->EnableRefresh(true);
}

bool CNADRA17ViewDlg::RowsSettled(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_runner.Tests().size()) return false;
  if (!m_runner.IsRunning()) return true;
  return static_cast<std::size_t>(index) < m_evaluatedArrived.size() && m_evaluatedArrived[static_cast<std::size_t>(index)];
}

bool CNADRA17ViewDlg::ShowTestChart(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_runner.Tests().size()) return false;
  // The runner's thread writes the test's loaded and evaluated flags until its evaluated
  // state has arrived: the test is not copied, only what the user-interface thread alone
  // writes is read here (validity, date, name, kind); the series check the rest once settled.
  const SINGLENADRTESTITEM& test = m_runner.Tests()[static_cast<std::size_t>(index)];
  if (!test.dataValid) return false;
  m_pChart->EnableRefresh(false);
  // The title's margins in the chart take a few pixels of its width.
  constexpr int kTitleMargins = 12;
  SetNadrChartTitle(*m_pChart, test.date, test.name, m_pChart->width() - kTitleMargins);
  m_pChart->clearGraphs();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  AddAccelSeries(m_pChart, index);
  AddLoadSeries(m_pChart, index);
  if (test.type == NADRTEST_SAFETIES) AddSafetiesForceSeries(m_pChart, index);
  ShowPressureChart(m_pChart, index, test.type == NADRTEST_WEIGHT_BY_PRESSURE, HydraulicNumbers().project.pistonArea);
  AddSpeedSeries(m_pChart, index);
  QApplication::restoreOverrideCursor();
  m_pChart->RefreshCtrl();
  m_pChart->EnableRefresh(true);
  return true;
}

bool CNADRA17ViewDlg::AddAccelSeries(CChartCtrl* chart, int index) {
  const CNadrEval* eval = m_runner.Eval(index);
  if (chart == nullptr || eval == nullptr || !RowsSettled(index) || !m_runner.Tests()[static_cast<std::size_t>(index)].loaded)
    return false;
  return AddNadrChartSeries(*chart, *eval, NadrAccelSeries());
}

bool CNADRA17ViewDlg::AddLoadSeries(CChartCtrl* chart, int index) {
  const CNadrEval* eval = m_runner.Eval(index);
  if (chart == nullptr || eval == nullptr || !RowsSettled(index) || !m_runner.Tests()[static_cast<std::size_t>(index)].loaded)
    return false;
  // Rows scaled without the weight they need are no load in kg: no curve.
  if (!NadrLoadInKg(*eval)) return false;
  return AddNadrChartSeries(*chart, *eval, NadrLoadSeries());
}

bool CNADRA17ViewDlg::AddSpeedSeries(CChartCtrl* chart, int index) {
  // The speed row is the evaluation's: drawn only for an evaluated test with a result, so a
  // re-evaluation that rebuilds it is never read half-way.
  const CNadrEval* eval = m_runner.Eval(index);
  if (chart == nullptr || eval == nullptr || !RowsSettled(index)) return false;
  const SINGLENADRTESTITEM& test = m_runner.Tests()[static_cast<std::size_t>(index)];
  if (!test.loaded || !test.evaluated || !test.hasResult) return false;
  return AddNadrChartSeries(*chart, *eval, NadrSpeedSeries());
}

bool CNADRA17ViewDlg::AddSafetiesForceSeries(CChartCtrl* chart, int index) {
  const CNadrEval* eval = m_runner.Eval(index);
  if (chart == nullptr || eval == nullptr || !RowsSettled(index)) return false;
  const SINGLENADRTESTITEM& test = m_runner.Tests()[static_cast<std::size_t>(index)];
  if (!test.evaluated || !test.dataValid || !eval->safeties.valid) return false;
  // The safeties force holds the car's mass and comes from the rope load; without the numbers
  // its line rests on, or when the gear took no force, there is no force to draw.
  constexpr std::size_t kForceLine = 1;
  if (!NadrHasNumbers(*eval, NadrKindNumbers(*eval, NADRTEST_SAFETIES, m_standard).lines[kForceLine].figure) ||
      eval->safeties.noSafetiesForce)
    return false;
  return AddNadrChartSeries(*chart, *eval, NadrSafetiesForceSeries(*eval));
}

LRESULT CNADRA17ViewDlg::OnChartDblClk(WPARAM wParam, LPARAM) {
  if (static_cast<int>(wParam) != IDC_CHART) return 0;
  m_bChartEnlarged = !m_bChartEnlarged;
  if (m_bChartEnlarged) {
    for (std::size_t i = 0; i < kNadrPanelControlsOfChart.size(); ++i) {
      QWidget* control = Control(kNadrPanelControlsOfChart[i]);
      m_panelVisibleBeforeEnlarging[i] = control != nullptr && !control->isHidden();
      if (m_panelVisibleBeforeEnlarging[i]) control->hide();
    }
    // The list beside the chart takes the result panel's height, at once.
    m_pResultPanel->hide();
    m_pResultPanel->parentWidget()->layout()->activate();
  } else {
    m_pResultPanel->show();
    m_pResultPanel->parentWidget()->layout()->activate();
    for (std::size_t i = 0; i < kNadrPanelControlsOfChart.size(); ++i)
      if (m_panelVisibleBeforeEnlarging[i]) Control(kNadrPanelControlsOfChart[i])->show();
  }
  return 0;
}
