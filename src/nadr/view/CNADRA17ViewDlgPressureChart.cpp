// The pressure chart of the hydraulic tests in the test view's chart.
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrPressureChart.h"

// Returns false and draws nothing without a chart or evaluation, or for a test not settled or not
// loaded. RowsSettled must come before the loaded flag: it checks the index against Tests() and
// keeps off rows a run may still write.
bool CNADRA17ViewDlg::ShowPressureChart(CChartCtrl* chart, int index, bool weight, NADRNUMBER pistonArea) {
  const CNadrEval* eval = m_runner.Eval(index);
  if (chart == nullptr || eval == nullptr || !RowsSettled(index) || !m_runner.Tests()[static_cast<std::size_t>(index)].loaded)
    return false;
  NADRPRESSURECHART settings;
  settings.weight = weight;
  settings.pistonArea = pistonArea;
  const NADRHYDNUMBERS numbers = HydraulicNumbers();
  settings.staticPressure = numbers.project.staticPressure;
  settings.measPressure = NadrSetMeasuredStaticPressure(numbers);
  return AddNadrPressureChart(*chart, *eval, settings);
}
