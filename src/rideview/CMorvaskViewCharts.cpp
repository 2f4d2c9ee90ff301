// The ride view's drawing layer: a quantity or the speed on a time chart, the limit lines of
// the project's limit set, the scaling of the acceleration charts, the result texts, the status
// area and the five chart buttons.
#include <QApplication>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/CChartCtrl.h"
#include "charts/CChartCursorCrossMarker.h"
#include "charts/CChartDragLineCursor.h"
#include "charts/CChartStandardAxis.h"
#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "evaluation/QuantityUnits.h"
#include "platform/CWaitCursor.h"
#include "projects/LimitSetDef.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/QuantityUnitText.h"
#include "rideview/RideViewTexts.h"

namespace {

// The profile section of the ride charts. The colour, line and manual scaling helpers take it from
// here, but the ReadSettingInt calls below spell the same name out, so both must change together.
QString ChartSection() { return QStringLiteral("VR3Chart"); }

// A ride chart colour of the settings page ("VR3Chart" section).
COLORREF VR3Colour(const char* key) { return SettingColour(ChartSection(), QLatin1String(key)); }
// Width and style are read from the profile when a curve is made, not cached, so a changed setting
// shows with the next plot. Without an entry the width is 1 and the style 0.
int VR3LineWidth() { return GetProfileInt(ChartSection(), QStringLiteral("LineWidth"), 1); }
int VR3LineStyle() { return GetProfileInt(ChartSection(), QStringLiteral("LineStyle"), 0); }

// The limit of a column of table Limits; 0 when the set has no such column.
double LimitOfColumn(const LIMITSETDEF& set, const char* column) {
  // The column names and the set's limits are parallel arrays: the index at which the name matches
  // is the index of the limit.
  for (int i = 0; i < kLimitCount; ++i)
    if (std::strcmp(kLimitColumnNames[static_cast<size_t>(i)], column) == 0) return set.limits[static_cast<size_t>(i)];
  // A zero goes on to SetLimitLine, which draws no line for it, so a missing column and a limit of
  // zero look the same on the chart.
  return 0.0;
}

// The limit column of a quantity, or nullptr when it has no limit.
const char* LimitColumnOf(int quantity) {
  // X and Y share the horizontal limit of their kind while Z has a vertical one. A nullptr makes
  // DrawLimitLines leave the chart without lines, so a new quantity with a limit needs a case
  // here.
  switch (quantity) {
    case RIDEQ_ACC_X: case RIDEQ_ACC_Y: return "maxhorvib_raw";
    case RIDEQ_ACC_Z: return "maxvervibconst_raw";
    case RIDEQ_WEIGHTED_X: case RIDEQ_WEIGHTED_Y: return "maxhorvib_iso";
    case RIDEQ_WEIGHTED_Z: return "maxvervibconst_iso";
    case RIDEQ_RMS_X: case RIDEQ_RMS_Y: return "maxhorrms";
    case RIDEQ_RMS_Z: return "maxverrms";
    case RIDEQ_JERK: return "maxjerk";
    case RIDEQ_SOUND: return "maxsound";
    default: return nullptr;
  }
}

// The quantities whose vertical axes the scaling sets.
bool IsScaledAcceleration(int quantity) {
  // ApplyAxisScaling asks this before it replaces a chart's vertical range; charts with other
  // quantities keep theirs. The one exception is the last loop of its manual mode, which tests two
  // vertical quantities directly.
  switch (quantity) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 18: case 19: case 20: case 21: case 22: case 23: case 24:
      return true;
    default:
      return false;
  }
}

// Gives a series count points x = period × i, y = value(i), made once, straight into the
// block the series keeps.
template <class VALUE>
void WriteSeriesPoints(QCPGraph* series, uint32_t count, double period, VALUE value) {
  CChartCtrl::SetPoints(series, count, [&](std::size_t i) {
    const auto index = static_cast<uint32_t>(i);
    // The time is multiplied out from the index instead of summed up, so rounding errors do not
    // build up over a long recording. With a period of 0.005, point 200 lies at 1.0.
    return QCPGraphData(period * index, value(index));
  });
}

// The value range of the chart's series on one value axis.
bool SeriesValueRange(CChartCtrl& chart, QCPAxis* axis, QCPRange& range) {
  // Joins the ranges of the series drawn against this axis and returns false when none of them has
  // data. In that case the caller's range is left untouched and must not be used.
  bool found = false;
  for (int i = 0; i < chart.GetSeriesCount(); ++i) {
    QCPGraph* series = chart.GetSeries(i);
    // Left and right axis carry different units, so a speed curve on the right must not stretch
    // the range of the left one.
    if (series->valueAxis() != axis) continue;
    bool ok = false;
    const QCPRange r = series->getValueRange(ok);
    if (!ok) continue;
    range = found ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
    found = true;
  }
  return found;
}

// An axis in automatic mode: its range follows its series.
void MakeAxisAutomatic(CChartCtrl& chart, QCPAxis* axis) {
  // The range is worked out once from the points present now. It does not follow later changes, so
  // this has to be called again after new points are set. Without data the axis keeps its old
  // range.
  QCPRange range;
  if (!SeriesValueRange(chart, axis, range)) return;
  // A constant curve has no height and would give an empty range. A curve flat at 5 is first
  // widened to 4..6 and then, with the margin below, to 3.94..6.06.
  if (!(range.upper > range.lower)) range = QCPRange(range.lower - 1.0, range.upper + 1.0);
  // Three percent of the span is added at each end so that the extremes do not touch the frame:
  // -2..4 has a span of 6 and becomes -2.18..4.18.
  const double margin = (range.upper - range.lower) * 0.03;
  axis->setRange(range.lower - margin, range.upper + margin);
}

}  // namespace

// Replaces the whole content of a time chart by one quantity. Samples come from the evaluator in
// its own unit and are multiplied by the factor; the same factor goes to the limit lines so that
// both stay comparable. Returns false, with nothing changed, for a bad index or a chart that does
// not exist.
bool CMorvaskViewDlg::PlotQuantity(int chartIndex, int quantity, int decimals, const QString& unit, double factor,
                                   COLORREF colour, const QString& name) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts || !m_chartDefs[static_cast<size_t>(chartIndex)].pChart) return false;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  CChartCtrl& chart = *def.pChart;
  // For this quantity the parameters mean something else: decimals is the number of the bit to
  // show and factor is the height of the trace while that bit is set.
  const bool inputs = quantity == RIDEQ_AUX28;
  const int limitDecimals = inputs ? 0 : decimals;
  def.nQuantity = quantity;
  RemoveLimitLines(chartIndex);
  chart.EnableRefresh(false);

  const QString unitPart = QStringLiteral(" [%1]").arg(unit);
  chart.yAxis->setLabel(name + unitPart);
  chart.clearGraphs();
  // clearGraphs deletes the old curves, so the speed series id and the labels placed on those
  // curves are given up together with them.
  def.nSpeedSerieId = 0;
  DropCursorTimeLabel(chartIndex);
  DropRangeLabels(chartIndex);
  const int width = VR3LineWidth();
  const int style = VR3LineStyle();
  QCPGraph* series = chart.CreateLineSeries(unitPart, colour, width, style);
  chart.RegisterMouseListener(series, &m_mouseListener);
  const uint32_t count = m_evaluator.GetCount(quantity);
  const double period = m_evaluator.GetSamplePeriod(quantity);
  if (inputs) {
    // The mask keeps the shift within 0..31, as shifting a 32-bit word further is undefined. With
    // bit 3, the word 10 (binary 1010) gives the factor and the word 7 gives 0.
    const uint32_t bit = static_cast<uint32_t>(decimals) & 31u;
    WriteSeriesPoints(series, count, period, [&](uint32_t i) {
      const auto word = static_cast<uint32_t>(m_evaluator.GetValue(quantity, i));
      return (word >> bit) & 1u ? factor : 0.0;
    });
  } else {
    WriteSeriesPoints(series, count, period, [&](uint32_t i) { return m_evaluator.GetValue(quantity, i) * factor; });
  }
  // The two sideways curves are an option of the distance chart. They are added after the main
  // curve, which therefore stays series 0, the one the stepped value labels use.
  if (quantity == RIDEQ_DISTANCE && ReadSettingInt("VR3Chart", "EnableDistanceXY") != 0) {
    const struct {
      int quantity;
      const char* key;
      const char* suffix;
    } sides[] = {{RIDEQ_DISPLACEMENT_X, "ChartColorAccAxisX", " X"}, {RIDEQ_DISPLACEMENT_Y, "ChartColorAccAxisY", " Y"}};
    for (const auto& side : sides) {
      QCPGraph* extra = chart.CreateLineSeries(unitPart + QLatin1String(side.suffix), VR3Colour(side.key),
                                               VR3LineWidth(), VR3LineStyle());
      chart.RegisterMouseListener(extra, &m_mouseListener);
      // Count and period are those of the distance, so the displacements are read index for index
      // alongside it.
      WriteSeriesPoints(extra, count, period, [&](uint32_t i) { return m_evaluator.GetValue(side.quantity, i) * factor; });
    }
  }
  // Comes after all curves are filled, because the range is taken from their points; the extra
  // curves count too, as they share the left axis.
  MakeAxisAutomatic(chart, chart.yAxis);
  // The time axis covers the whole recording. The tiny minimum keeps the range from being empty
  // when there are no samples, since an axis ignores an empty range and would keep the old one.
  chart.xAxis->setRange(0.0, std::max(m_evaluator.m_nAllocated * m_evaluator.m_dSamplePeriod, 1e-9));
  DrawPeakMarkers(chartIndex);
  DrawLimitLines(chartIndex, quantity, limitDecimals, factor);
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  return true;
}

// Draws the speed in one of two ways. With replace it becomes the chart's quantity, and old
// curves, labels and limit lines go. Without it the curve is laid over the present content, whose
// quantity, time range and markers stay. Axis position 2 means the right axis, any other value the
// left.
bool CMorvaskViewDlg::PlotSpeed(int chartIndex, bool replace, int axisPosition) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts || !m_chartDefs[static_cast<size_t>(chartIndex)].pChart) return false;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  CChartCtrl& chart = *def.pChart;
  if (replace) {
    def.nQuantity = RIDEQ_SPEED;
    RemoveLimitLines(chartIndex);
  }
  chart.EnableRefresh(false);
  const QString unit = FormatQuantityUnit(RIDEQ_SPEED);
  const double factor = GetQuantityUnitFactor(RIDEQ_SPEED);
  const int decimals = GetQuantityDecimals(RIDEQ_SPEED);
  const COLORREF colour = VR3Colour("ChartColorSpeed");
  const bool right = axisPosition == 2;
  QCPAxis* axis = right ? chart.yAxis2 : chart.yAxis;
  if (right) {
    // A fresh right axis with its own looks.
    CChartStandardAxis::Attach(axis);
    ApplyAxisLooks(axis, QStringLiteral("RightAxis"), 0);
    axis->grid()->setVisible(false);
  }
  const QString unitPart = QStringLiteral(" [%1]").arg(unit);
  axis->setLabel(UiTextOfId(kRideTextSpeed) + unitPart);
  axis->setVisible(true);
  if (replace) {
    chart.clearGraphs();
    def.nSpeedSerieId = 0;
    DropCursorTimeLabel(chartIndex);
    DropRangeLabels(chartIndex);
  }
  QCPGraph* series = chart.CreateLineSeries(unitPart, colour, VR3LineWidth(), VR3LineStyle());
  // Must precede MakeAxisAutomatic, which counts only the series assigned to the axis it is given.
  series->setValueAxis(axis);
  // The id is the series' position counted from one, so that 0 can mean no added speed curve: laid
  // over a single curve, the speed gets 2.
  if (!replace) def.nSpeedSerieId = static_cast<unsigned>(chart.GetSeriesCount());
  chart.RegisterMouseListener(series, &m_mouseListener);
  WriteSeriesPoints(series, m_evaluator.GetCount(RIDEQ_SPEED), m_evaluator.m_dSamplePeriod,
                    [&](uint32_t i) { return m_evaluator.GetValue(RIDEQ_SPEED, i) * factor; });
  MakeAxisAutomatic(chart, axis);
  if (replace) {
    chart.xAxis->setRange(0.0, std::max(m_evaluator.m_nAllocated * m_evaluator.m_dSamplePeriod, 1e-9));
    DrawPeakMarkers(chartIndex);
    DrawLimitLines(chartIndex, RIDEQ_SPEED, decimals, factor);
  }
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  return true;
}

// Shows prepared sensor curves on chart 0. Their values are drawn as they come; decimals and
// factor serve only the limit lines.
bool CMorvaskViewDlg::DrawSensorChart(const SENSORCHART& sensor, int decimals, double factor) {
  MORVASKCHARTDEF& def = m_chartDefs[0];
  if (!def.pChart) return false;
  CChartCtrl& chart = *def.pChart;
  def.nQuantity = sensor.nQuantity;
  RemoveLimitLines(0);
  chart.EnableRefresh(false);
  chart.yAxis->setLabel(sensor.strLeftTitle);
  MakeAxisAutomatic(chart, chart.yAxis);
  chart.clearGraphs();
  def.nSpeedSerieId = 0;
  DropCursorTimeLabel(0);
  DropRangeLabels(0);
  if (!sensor.strRightTitle.isEmpty()) {
    // The right axis is kept once attached; later content leaves it there.
    if (!chart.yAxis2->visible()) {
      CChartStandardAxis::Attach(chart.yAxis2);
      ApplyAxisLooks(chart.yAxis2, QStringLiteral("RightAxis"), 0);
      chart.yAxis2->grid()->setVisible(false);
      chart.yAxis2->setVisible(true);
    }
    chart.yAxis2->setLabel(sensor.strRightTitle);
    MakeAxisAutomatic(chart, chart.yAxis2);
  }
  for (const SENSORSERIES& line : sensor.series) {
    QCPGraph* series = chart.CreateLineSeries(line.strName, line.colour, VR3LineWidth(), line.bProfileStyle ? VR3LineStyle() : 0);
    if (line.bRightAxis) series->setValueAxis(chart.yAxis2);
    if (line.bMouse) chart.RegisterMouseListener(series, &m_mouseListener);
    WriteSeriesPoints(series, static_cast<uint32_t>(line.values.size()), sensor.dPeriod, [&](uint32_t i) { return line.values[i]; });
  }
  chart.xAxis->setRange(0.0, std::max(sensor.dEndTime, 1e-9));
  // Quantity 0 stands for content that belongs to no evaluated quantity, so there are neither
  // peaks to mark nor limits to look up.
  if (sensor.nQuantity != 0) {
    DrawPeakMarkers(0);
    DrawLimitLines(0, sensor.nQuantity, decimals, factor);
  }
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  return true;
}

void CMorvaskViewDlg::RemoveLimitLines(int chartIndex) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts) return;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  // Taken by reference so that the slot itself is cleared. The chart owns the cursor and the slot
  // only points to it, so it must not keep the pointer after the removal.
  for (CChartDragLineCursor*& line : def.pLimitLine) {
    if (line && def.pChart) def.pChart->RemoveCursor(line->GetCursorId());
    line = nullptr;
  }
}

// Sets, moves or removes one of a chart's two limit lines: 0 is the upper, 1 the lower. The old
// cursor is always removed first, so repeated calls never pile up lines.
void CMorvaskViewDlg::SetLimitLine(int chartIndex, int line, int decimals, double value) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts || line < 0 || line > 1) return;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  if (!def.pChart) return;
  CChartCtrl& chart = *def.pChart;
  def.bLimitLinesSet = true;
  CChartDragLineCursor*& slot = def.pLimitLine[static_cast<size_t>(line)];
  if (slot) chart.RemoveCursor(slot->GetCursorId());
  slot = nullptr;
  // Zero means no limit. The test also holds for the negative zero that the lower line gets from a
  // limit of 0.
  if (value == 0.0) return;
  auto cursor = std::make_unique<CChartDragLineCursor>(&chart, chart.yAxis);
  cursor->SetLineVisible(true);
  cursor->SetValue(value);
  cursor->SetLabel(PrintfFixedForUser(value, decimals));
  // The upper line's label sits above it, the lower line's below.
  cursor->SetLabelAtTop(line == 0);
  // Ownership passes to the chart here; the slot keeps a plain pointer for the later removal by
  // cursor id.
  slot = static_cast<CChartDragLineCursor*>(chart.AttachCustomCursor(std::move(cursor)));
}

// Looks up the quantity's limit and hands it to SetLimitLine in display units. It returns false
// when there is no limit set or no column for the quantity, and does not clear old lines then, so
// callers run RemoveLimitLines first.
bool CMorvaskViewDlg::DrawLimitLines(int chartIndex, int quantity, int decimals, double factor) {
  if (m_measurement.project.limitID == -1) return false;
  const char* column = LimitColumnOf(quantity);
  if (!column) return false;
  const double limit = LimitOfColumn(m_measurement.project.limitSet, column);
  // The labels carry one decimal more than the quantity's own values.
  const int labelDecimals = decimals + 1;
  if (quantity == RIDEQ_SOUND) {
    SetLimitLine(chartIndex, 0, labelDecimals, factor * limit);
  } else {
    // Accelerations and jerk are limited peak to peak: the lines lie at ± half the limit.
    SetLimitLine(chartIndex, 0, labelDecimals, factor * limit * 0.5);
    // With a factor of 1, a limit of 0.3 puts the lines at 0.15 and -0.15, a band exactly as high
    // as the permitted peak-to-peak value.
    SetLimitLine(chartIndex, 1, labelDecimals, -factor * limit * 0.5);
  }
  return true;
}

// First gives every chart the same time range, then sets the vertical ranges of the acceleration
// charts by the chosen mode. It starts from the ranges the axes have now, so it must run after
// plotting. A mode other than 0, 1 or 2 leaves the vertical axes alone.
void CMorvaskViewDlg::ApplyAxisScaling() {
  for (CChartCtrl* chart : m_charts)
    if (chart) chart->EnableRefresh(false);
  double lowest = 0.0;
  double highest = 0.0;
  for (CChartCtrl* chart : m_charts) {
    if (!chart) continue;
    // Both bounds start at 0, so the common range always contains time 0. Charts ending at 40 and
    // 42.5 both end at 42.5 afterwards.
    lowest = std::min(lowest, chart->xAxis->range().lower);
    highest = std::max(highest, chart->xAxis->range().upper);
  }
  for (CChartCtrl* chart : m_charts) {
    if (!chart) continue;
    const QCPRange range = chart->xAxis->range();
    if (range.lower != lowest || range.upper != highest) chart->xAxis->setRange(lowest, highest);
  }
  const auto symmetric = [](CChartCtrl& chart, double m) { chart.yAxis->setRange(-m, m); };
  const int mode = ReadSettingInt("VR3Chart", "Scaling");
  if (mode == 0) {
    // Each chart is scaled on its own, with zero in the middle: -2.18..4.18 becomes -4.18..4.18.
    for (const MORVASKCHARTDEF& def : m_chartDefs) {
      if (!def.pChart || !IsScaledAcceleration(def.nQuantity)) continue;
      const QCPRange range = def.pChart->yAxis->range();
      symmetric(*def.pChart, std::max(std::fabs(range.lower), std::fabs(range.upper)));
    }
  } else if (mode == 1) {
    double lower = 0.0;
    double upper = 0.0;
    // One half-range for all acceleration charts, so that their heights can be compared. A chart
    // that was not plotted again contributes the range from its last scaling, which can keep the
    // common range wide.
    for (const MORVASKCHARTDEF& def : m_chartDefs) {
      if (!def.pChart || !IsScaledAcceleration(def.nQuantity)) continue;
      lower = std::min(lower, def.pChart->yAxis->range().lower);
      upper = std::max(upper, def.pChart->yAxis->range().upper);
    }
    const double m = std::max(std::fabs(lower), std::fabs(upper));
    for (const MORVASKCHARTDEF& def : m_chartDefs)
      if (def.pChart && IsScaledAcceleration(def.nQuantity)) symmetric(*def.pChart, m);
  } else if (mode == 2) {
    // Manual half-ranges in thousandths of the display unit.
    const auto manual = [&](const char* key) {
      // Without an entry the value is 200, which gives an axis from -0.2 to 0.2.
      return static_cast<unsigned>(GetProfileInt(ChartSection(), QLatin1String(key), 200)) / 1000.0;
    };
    // Indexed by chart. Chart 0 has no axis of its own, so its entry is null and the loop starts
    // at 1.
    const char* keys[kMorvaskTimeCharts] = {nullptr, "ManualScalingX", "ManualScalingY", "ManualScalingZ"};
    for (int i = 1; i < kMorvaskTimeCharts; ++i) {
      const MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(i)];
      if (def.pChart && def.nQuantity != RIDEQ_VERTICAL && IsScaledAcceleration(def.nQuantity))
        symmetric(*def.pChart, manual(keys[i]));
    }
    // Vertical quantities take the Z setting wherever they are shown, including chart 0. This loop
    // runs second, so it has the last word on charts that the first one has already set.
    for (const MORVASKCHARTDEF& def : m_chartDefs)
      if (def.pChart && (def.nQuantity == RIDEQ_VERTICAL || def.nQuantity == RIDEQ_ACC_Z_FAST))
        symmetric(*def.pChart, manual("ManualScalingZ"));
  }
  for (CChartCtrl* chart : m_charts) {
    if (!chart) continue;
    chart->RefreshCtrl();
    chart->EnableRefresh(true);
  }
}

void CMorvaskViewDlg::SetChartInfoText(int chartIndex, const QString& text) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts) return;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  if (!def.pChart) return;
  CChartCtrl& chart = *def.pChart;
  chart.EnableRefresh(false);
  // The text cursor is created at the first call and then reused; the chart owns it and the
  // definition only points to it.
  if (!def.pInfoText) {
    auto info = std::make_unique<CChartCursorInfoText>(&chart, chart.xAxis, chart.yAxis);
    info->SetFixed(true);
    def.pInfoText = static_cast<CChartCursorInfoText*>(chart.AttachCustomCursor(std::move(info)));
  }
  def.pInfoText->SetText(text);
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
}

// Sets the three parts of the status area together and does nothing if one of them is missing.
// Hiding ignores the other arguments and leaves the old text and icon in the widgets.
void CMorvaskViewDlg::SetStatus(int icon, const QString& text, bool busy, bool visible) {
  QWidget* animation = Control(IDC_BUSY);
  if (!animation || !m_pStatusIcon || !m_pStatusText) return;
  if (!visible) {
    animation->setVisible(false);
    m_pStatusIcon->setVisible(false);
    m_pStatusText->setVisible(false);
    return;
  }
  animation->setVisible(busy);
  m_pStatusText->setText(text);
  m_pStatusText->setVisible(!text.isEmpty());
  if (icon != 0) {
    // Any icon number other than error and busy shows the apply symbol. The number is also stored
    // as a property, since the pixmap alone does not tell which status it stands for.
    const QStyle::StandardPixmap pixmap = icon == kIconError  ? QStyle::SP_MessageBoxCritical
                                          : icon == kIconBusy ? QStyle::SP_BrowserReload
                                                              : QStyle::SP_DialogApplyButton;
    m_pStatusIcon->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
    m_pStatusIcon->setProperty("statusIcon", icon);
    m_pStatusIcon->setVisible(true);
  } else {
    m_pStatusIcon->setVisible(false);
  }
}

// --- The chart buttons -----------------------------------------------------------------------

void CMorvaskViewDlg::OnSpeedChart() {
  CWaitCursor wait;
  PlotSpeed(0, true, 0);
  // Selected again after the plot, because plotting has dropped the chart's range labels. The
  // other button handlers keep the same order.
  SelectTravel(m_nCurrentTravel, true);
}

// Plots any quantity, not just accelerations, with the decimals, unit and factor set for it. It
// does not suit RIDEQ_AUX28, for which PlotQuantity expects a bit number in place of the decimals.
void CMorvaskViewDlg::PlotAccelerationCommand(int chart, int quantity, const QString& name, COLORREF colour) {
  PlotQuantity(chart, quantity, GetQuantityDecimals(quantity), FormatQuantityUnit(quantity), GetQuantityUnitFactor(quantity),
               colour, name);
}

void CMorvaskViewDlg::OnDistanceChart() {
  CWaitCursor wait;
  PlotAccelerationCommand(0, RIDEQ_DISTANCE, UiTextOfId(kRideTextDistance), VR3Colour("ChartColorDistance"));
  SelectTravel(m_nCurrentTravel, true);
}

void CMorvaskViewDlg::OnAccelerationChart() {
  CWaitCursor wait;
  // The vertical acceleration takes the distance colour when one is set.
  PlotAccelerationCommand(0, RIDEQ_VERTICAL, UiTextOfId(kRideTextVerticalAcceleration), VR3Colour("ChartColorDistance"));
  // Needed after the plot, which has just given the axis an automatic range that need not be
  // centred on zero.
  ApplyAxisScaling();
  SelectTravel(m_nCurrentTravel, true);
}

void CMorvaskViewDlg::OnJerkChart() {
  CWaitCursor wait;
  PlotAccelerationCommand(0, RIDEQ_JERK, UiTextOfId(kRideTextJerk), VR3Colour("ChartColorJerk"));
  SelectTravel(m_nCurrentTravel, true);
}

void CMorvaskViewDlg::OnRmsCharts() {
  CWaitCursor wait;
  PlotAccelerationCommand(1, RIDEQ_RMS_X, QStringLiteral("RMS X"), VR3Colour("ChartColorAccAxisX"));
  PlotAccelerationCommand(2, RIDEQ_RMS_Y, QStringLiteral("RMS Y"), VR3Colour("ChartColorAccAxisY"));
  PlotAccelerationCommand(3, RIDEQ_RMS_Z, QStringLiteral("RMS Z"), VR3Colour("ChartColorAccAxisZ"));
  SelectTravel(m_nCurrentTravel, true);
}

void CMorvaskViewDlg::OnViewDataLoaded() {
  // One redraw per chart at the end: a redraw that falls due meanwhile waits.
  for (CChartCtrl* chart : m_charts)
    if (chart) chart->EnableRefresh(false);
  // The samples are in m/s²; this setting picks the unit shown, and the factor, decimals and unit
  // name below must all come from it.
  const int unit = ReadSettingInt("Units", "Acceleration");
  CWaitCursor wait;
  const struct {
    int chart;
    int quantity;
    const char* key;
    const char* name;
  } rows[] = {{1, RIDEQ_ACC_X, "ChartColorAccAxisX", "X"},
              {2, RIDEQ_ACC_Y, "ChartColorAccAxisY", "Y"},
              {3, RIDEQ_ACC_Z, "ChartColorAccAxisZ", "Z"}};
  for (const auto& row : rows)
    PlotQuantity(row.chart, row.quantity, GetAccUnitDecimals(unit), GetAccUnitName(unit), GetAccUnitFactor(ACC_MS2, unit),
                 VR3Colour(row.key), QString::fromLatin1(row.name));
  // Chart 0 keeps what it shows unless the recording has a sound level.
  if (m_evaluator.GetCount(RIDEQ_SOUND) > 0)
    PlotQuantity(0, RIDEQ_SOUND, 1, QStringLiteral("dB(A)"), 1.0,
                 SettingColour("SoundChart", "ChartColor"), UiTextOfId(kRideTextSoundLevel));
  // Runs once all charts are filled, since the common time range and the shared scaling depend on
  // every one of them.
  ApplyAxisScaling();
  for (CChartCtrl* chart : m_charts)
    if (chart) chart->EnableRefresh(true);
}
