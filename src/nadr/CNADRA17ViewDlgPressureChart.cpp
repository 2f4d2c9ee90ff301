// The pressure chart of the hydraulic tests. Until the hydraulic kinds draw their pressure
// rows, no test has pressure data to chart.
#include "nadr/CNADRA17ViewDlg.h"

bool CNADRA17ViewDlg::ShowPressureChart(CChartCtrl*, int, bool, double) { return false; }
