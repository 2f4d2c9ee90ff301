/*
 * Turns the filtered pressure samples of one evaluation into chart curves. AddNadrPressureChart
 * first makes sure that there are samples and memory for its arrays, so that a refusal leaves the
 * chart as it was. It then computes the curves in one pass and hands each to PressureChartSeries,
 * which creates the graph and ties it to an axis. NadrReportPressureChart takes the same path with
 * the report looks switched on.
 */
#include "nadr/view/NadrPressureChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicValues.h"

namespace {
// Row numbers index eval.Row as well as the rowCount and rowInterval arrays of eval.channels.
constexpr int kPressureChartRowFiltered = 20;
constexpr int kPressureChartRowInputs = 23;
constexpr int kPressureChartTextPressure = 238;
constexpr int kPressureChartTextLoad = 172;
// COLORREF 0x00BBGGRR.
constexpr COLORREF kPressureChartNavy = 0x800000;
// Blue comes first in the number: 0x003399 is red 0x99, green 0x33, blue 0x00.
constexpr COLORREF kPressureChartBrown = 0x003399;
constexpr COLORREF kPressureChartGreen = 0x50B000;
// `bit` is a mask and not a position, so the fourth input has 8.
struct PRESSURECHARTINPUT {
  int bit;
  COLORREF colour;
};
constexpr std::array<PRESSURECHARTINPUT, 4> kPressureChartInputs{{
    {1, 0x0EC9FF},  // amber
    {2, 0x0080FF},  // orange
    {4, 0x8000FF},  // pink
    {8, 0x008080},  // olive
}};

// The integer part of an optical-input sample; 0 for a value no word can hold.
long long PressureChartWord(double value) {
  // The limit lies well inside the range of long long, as casting a NaN or a too large double is
  // undefined. The cast drops the fraction: 5.9 gives 5.
  return std::isfinite(value) && std::fabs(value) < 1e15 ? static_cast<long long>(value) : 0;
}

int PressureChartLineWidth() { return GetProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("LineWidth"), 1); }

// `count` may be less than the length of `x` and `y` but never more. With 0 the graph is still
// created, without points.
QCPGraph* PressureChartSeries(CChartCtrl& chart, const QString& name, COLORREF colour, int style, QCPAxis* axis,
                              const std::vector<double>& x, const std::vector<double>& y, std::size_t count) {
  QCPGraph* graph = chart.CreateLineSeries(name, colour, PressureChartLineWidth(), style);
  graph->setValueAxis(axis);
  if (name.isEmpty()) graph->removeFromLegend();
  CChartCtrl::AddPoints(graph, x.data(), y.data(), count);
  return graph;
}
}  // namespace

bool AddNadrPressureChart(CChartCtrl& chart, const CNadrEval& eval, const NADRPRESSURECHART& settings) {
  const double* pressure = eval.Row(kPressureChartRowFiltered);
  const int n = eval.channels.rowCount[kPressureChartRowFiltered];
  if (pressure == nullptr || n <= 0) return false;
  const auto count = static_cast<std::size_t>(n);
  std::vector<double> x, kPa, given, measured, weight;
  try {
    // All allocations happen before the first change to the chart.
    for (std::vector<double>* values : {&x, &kPa, &given, &measured, &weight}) values->resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }

  const NADRHYDUNITS units = NadrHydraulicUnitsOfProfile();
  const double dt = eval.channels.rowInterval[kPressureChartRowFiltered];
  const QString pressureName = UiTextOfId(kPressureChartTextPressure);
  const QString loadName = UiTextOfId(kPressureChartTextLoad);

  // No return lies between here and EnableRefresh(true) at the end; an early one would leave
  // refreshing off.
  chart.EnableRefresh(false);
  chart.yAxis->setLabel(QStringLiteral("%1 [%2]").arg(pressureName, units.pressureText));
  QCPAxis* factorAxis = settings.weight ? chart.yAxis : chart.yAxis2;
  QCPAxis* weightAxis = settings.weight ? chart.yAxis2 : chart.yAxis;
  if (settings.weight) chart.yAxis2->setLabel(QStringLiteral("%1 [%2]").arg(loadName, units.loadText));
  else chart.yAxis2->setLabel(NadrPressureFactorTitle());

  for (std::size_t i = 0; i < count; ++i) {
    const double p = pressure[i];
    // With an interval of 0.01, sample 250 lies at 2.5.
    x[i] = static_cast<double>(i) * dt;
    // `kPa` holds the unit chosen in the profile, whereas the factors and the weight below are
    // formed from the unscaled `p`.
    kPa[i] = units.pressureFactor * p;
    given[i] = NadrPressureFactor(p, settings.staticPressure).value_or(0.0);
    measured[i] = NadrPressureFactor(p, settings.measPressure).value_or(0.0);
    weight[i] = settings.weight ? NadrWeightByPressure(p, settings.pistonArea).value_or(0.0) * units.loadFactor : 0.0;
  }
  // A factor or weight whose number is missing has no line: a flat 0 would be a figure nobody
  // entered.
  const auto pointsWith = [count](bool known) { return known ? count : std::size_t{0}; };
  // A trial pressure of 1.0 tells whether the setting yields a factor at all.
  const bool hasGiven = NadrPressureFactor(1.0, settings.staticPressure).has_value();
  const bool hasMeasured = NadrPressureFactor(1.0, settings.measPressure).has_value();
  // The profile's line style applies to the pressure curve only; the other series pass 0.
  const int style = GetProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("LineStyle"), 0);
  PressureChartSeries(chart, pressureName, kPressureChartNavy, style, chart.yAxis, x, kPa, count);
  PressureChartSeries(chart, settings.report ? NadrPressureFactorLabel(false) : QString(), kPressureChartBrown, 0,
                      factorAxis, x, given, pointsWith(hasGiven));
  PressureChartSeries(chart, settings.report ? NadrPressureFactorLabel(true) : QString(), kPressureChartGreen, 0,
                      factorAxis, x, measured, pointsWith(hasMeasured));
  // Without weight by pressure this series is all zeros at full length on the left axis, so the
  // rescaling below takes in 0.
  PressureChartSeries(chart, loadName,
                      SettingColour("LoadChart", "ChannelSum"), 0, weightAxis, x,
                      weight, pointsWith(!settings.weight || settings.pistonArea.has_value()));
  // Scaling comes before the optical inputs are added, so their 0 and 1 steps do not stretch the
  // load axis.
  chart.yAxis->rescale();
  if (settings.weight) chart.yAxis2->rescale();
  else chart.yAxis2->setRange(0.0, 2.0);
  // The axis ends one interval after the last sample: 100 samples at 0.01 end at 0.99, the axis at
  // 1.0.
  chart.xAxis->setRange(0.0, n * dt);

  if (settings.report) ApplyLegendLooks(chart, ShowLegendSetting());

  // Optical inputs: never more points than there are x values; a shorter row gives its own.
  const double* inputs = eval.Row(kPressureChartRowInputs);
  const int words = eval.channels.rowCount[kPressureChartRowInputs];
  if (inputs != nullptr && words > 0) {
    const std::size_t points = std::min(count, static_cast<std::size_t>(words));
    std::vector<double>& bits = weight;  // the weight is handed over; its array is reused
    for (const PRESSURECHARTINPUT& input : kPressureChartInputs) {
      // A word of 5 puts the curves of masks 1 and 4 at 1 and those of 2 and 8 at 0.
      for (std::size_t i = 0; i < points; ++i)
        bits[i] = (PressureChartWord(inputs[i]) & input.bit) != 0 ? 1.0 : 0.0;
      PressureChartSeries(chart, QString(), input.colour, 0, chart.yAxis2, x, bits, points);
    }
  }
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  return true;
}

bool NadrReportPressureChart(CChartCtrl* chart, const CNadrEval* eval, bool weight, NADRNUMBER pistonArea,
                             NADRNUMBER staticPressure, NADRNUMBER measPressure) {
  if (chart == nullptr || eval == nullptr) return false;
  NADRPRESSURECHART settings;
  settings.weight = weight;
  settings.pistonArea = pistonArea;
  settings.staticPressure = staticPressure;
  settings.measPressure = measPressure;
  settings.report = true;
  return AddNadrPressureChart(*chart, *eval, settings);
}
