#pragma once
// The pressure chart of a hydraulic test, shared by the test view's chart and the report's
// chart picture: the filtered pressure (row 20) in the pressure unit, its given and measured
// pressure factors, the weight it carries (weight by pressure only) and the optical inputs
// 1..4 of row 23. For weight by pressure the factors share the left axis with the pressure and
// the right axis shows the load; otherwise the right axis is the factor axis, fixed at 0..2.
// A factor or weight whose number is missing has no points.
#include "nadr/eval/NadrProjectNumbers.h"

class CChartCtrl;
class CNadrEval;

struct NADRPRESSURECHART {
  bool weight = false;        // a weight-by-pressure test
  NADRNUMBER pistonArea;      // mm²
  NADRNUMBER staticPressure;  // kPa, documented at rated load
  NADRNUMBER measPressure;    // kPa, measured at rated load by the test set
  bool report = false;        // the report picture: factor series named, legend from the profile
};

// Adds the series to `chart`; false (chart unchanged) when row 20 has no samples.
bool AddNadrPressureChart(CChartCtrl& chart, const CNadrEval& eval, const NADRPRESSURECHART& settings);

// The report's pressure picture of a test; false, adding nothing, without an evaluation
// object or pressure samples.
bool NadrReportPressureChart(CChartCtrl* chart, const CNadrEval* eval, bool weight, NADRNUMBER pistonArea,
                             NADRNUMBER staticPressure, NADRNUMBER measPressure);
