#pragma once
// The line series of a test's rows in a chart, shared by the test chart of the inspection
// test view and the chart pictures of its report: acceleration of the vertical channel in g
// (row 6, left axis), rope load in the profile's load unit (row 3, right axis), speed in m/s
// (row 12, left axis) and the safeties force between the tripping point and the stop (row 11,
// right axis). Pen width and style come from VR3Chart, colours from the profile.
#include <QString>

#include "platform/ColorRef.h"

class CChartCtrl;
class CNadrEval;

// One series of one row: the samples first .. last - 1 (x keeps the time from the row's
// start); the bottom axis is set to the row's whole time.
struct NADRCHARTSERIES {
  int row = 0;
  double factor = 1.0;
  bool rightAxis = false;
  QString axisTitle;      // set on the series' axis when not empty
  COLORREF colour = 0;
  QString name;           // none: the series stays out of the legend
  int first = 0;
  int last = -1;          // -1: to the end of the row
};

NADRCHARTSERIES NadrAccelSeries();
NADRCHARTSERIES NadrLoadSeries();
NADRCHARTSERIES NadrSpeedSeries();
// Row 11 from the safeties result's tripIndex to stopIndex - 1, bounded by the row.
NADRCHARTSERIES NadrSafetiesForceSeries(const CNadrEval& eval);

// The chart's title: "<date> <name>" of a test, in the profile's title font. With `room`
// (pixels) given and the line wider than that, the name stands under the date, broken
// between words where it needs to, and the font gets smaller (to 7 points at least) until
// every line fits.
void SetNadrChartTitle(CChartCtrl& chart, const QString& date, const QString& name, int room = 0);

// Adds the series when its row has samples; false (chart unchanged) otherwise. The series'
// vertical axis scales to its data.
bool AddNadrChartSeries(CChartCtrl& chart, const CNadrEval& eval, const NADRCHARTSERIES& series);

// The report picture's builders: the series above, and the legend by ChartingCtrl/ShowLegend
// (default shown), docked on the right. False without an evaluation object or samples, and
// for the load when its rows are not in kg for want of a lift weight (NadrLoadInKg).
bool NadrReportAccelSeries(CChartCtrl& chart, const CNadrEval* eval);
bool NadrReportLoadSeries(CChartCtrl& chart, const CNadrEval* eval);
bool NadrReportSpeedSeries(CChartCtrl& chart, const CNadrEval* eval);
