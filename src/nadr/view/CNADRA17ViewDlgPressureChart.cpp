// The pressure chart of the hydraulic tests in the test view's chart.
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrPressureChart.h"

bool CNADRA17ViewDlg::ShowPressureChart(CChartCtrl* chart, int index, bool weight, double pistonArea) {
  const CNadrEval* eval = m_runner.Eval(index);
  if (chart == nullptr || eval == nullptr || !RowsSettled(index) || !m_runner.Tests()[static_cast<std::size_t>(index)].loaded)
    return false;
  NADRPRESSURECHART settings;
  settings.weight = weight;
  settings.pistonArea = pistonArea;
  settings.staticPressure = m_measurement.project.hyd_static_pressure;
  settings.measPressure = m_measurement.project.hyd_static_meas_pressure;
  return AddNadrPressureChart(*chart, *eval, settings);
}
