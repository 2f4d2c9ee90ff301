/*
 * Turns rows of an evaluated test into line series of a chart and sets the chart's title. Builder
 * functions describe a series by row, unit factor, axis and colour; AddNadrChartSeries checks that
 * description against the evaluation, scales the samples and draws them over time. The report
 * functions chain a builder, the drawing and the legend, and pass on whether a series was added.
 */
#include "nadr/view/NadrChartSeries.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "charts/LoadChannels.h"
#include "core/Profile.h"
#include "core/LanguageStrings.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"

namespace {
// These rows index both the samples and the per-row counts and intervals of an evaluation, so they
// must stay below kNadrRows.
constexpr int kNadrChartRowLoad = 3;
constexpr int kNadrChartRowAccel = 6;
constexpr int kNadrChartRowSafetiesForce = 11;
constexpr int kNadrChartRowSpeed = 12;

LOADCHARTUNIT NadrChartLoadUnit() { return LoadChartUnit(ReadSettingInt("Units", "Load")); }

QString NadrAxisTitle(int textId, const QString& unit) { return QStringLiteral("%1 [%2]").arg(UiTextOfId(textId), unit); }

bool NadrReportSeries(CChartCtrl& chart, const CNadrEval* eval, const NADRCHARTSERIES& series) {
  // The null test comes first, since the next call takes a reference. A series that was not added
  // leaves the legend alone too.
  if (eval == nullptr || !AddNadrChartSeries(chart, *eval, series)) return false;
  chart.EnableRefresh(false);
  ApplyLegendLooks(chart, ShowLegendSetting());
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  return true;
}
}  // namespace

NADRCHARTSERIES NadrAccelSeries() {
  NADRCHARTSERIES s;
  s.row = kNadrChartRowAccel;
  s.factor = GetAccUnitFactor(ACC_MS2, ACC_G);
  s.axisTitle = NadrAxisTitle(276, GetAccUnitName(ACC_G));
  s.colour = 0x800080;
  s.name = UiTextOfId(276);
  return s;
}

NADRCHARTSERIES NadrLoadSeries() {
  const LOADCHARTUNIT unit = NadrChartLoadUnit();
  NADRCHARTSERIES s;
  s.row = kNadrChartRowLoad;
  s.factor = unit.dFactor;
  s.rightAxis = true;
  s.axisTitle = NadrAxisTitle(172, unit.strText);
  s.colour = SettingColour("LoadChart", "ChannelSum");
  s.name = UiTextOfId(172);
  return s;
}

NADRCHARTSERIES NadrSpeedSeries() {
  NADRCHARTSERIES s;
  s.row = kNadrChartRowSpeed;
  s.factor = GetSpeedUnitFactor(SPEED_MS, SPEED_MS);
  // No axis title is set, so the left axis keeps the label it already has.
  s.colour = SettingColour("VR3Chart", "ChartColorSpeed");
  s.name = UiTextOfId(235);
  return s;
}

NADRCHARTSERIES NadrSafetiesForceSeries(const CNadrEval& eval) {
  NADRCHARTSERIES s;
  s.row = kNadrChartRowSafetiesForce;
  s.factor = NadrChartLoadUnit().dFactor;
  s.rightAxis = true;
  // A COLORREF holds blue in its high byte: this is red 0x3F, green 0x48, blue 0xCC, a blue.
  s.colour = 0xCC483F;
  // The result's indices are kept inside the row: a stop at or before the trip gives none.
  const int count = eval.channels.rowCount[kNadrChartRowSafetiesForce];
  s.first = std::clamp(eval.safeties.tripIndex, 0, count);
  // The lower bound also catches a negative stop index: with a trip at 120 and a stop of -1, last
  // becomes 120, an empty range. Passed on as -1, it would mean the rest of the row.
  s.last = std::clamp(eval.safeties.stopIndex, s.first, count);
  return s;
}

namespace {
// The date on its own line and the name's words on as few lines of `room` pixels as they go;
// empty when a line stays wider than that.
QString NadrTitleLines(const QFontMetrics& metrics, const QString& date, const QString& name, int room) {
  QStringList lines{date};
  QString line;
  for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // Lines fill greedily. If 12 equally wide characters fit, "Car empty down" becomes "Car empty"
    // and "down". A line's first word is accepted at any width and judged only by the check at the
    // end.
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  for (const QString& shown : lines)
    if (metrics.horizontalAdvance(shown) > room) return {};
  return lines.join(QLatin1Char('\n'));
}
}  // namespace

void SetNadrChartTitle(CChartCtrl& chart, const QString& date, const QString& name, int room) {
  CChartFont font = SettingFont(QStringLiteral("TitleFont"));
  // The two-argument arg() fills both places in one pass, so a "%1" inside the date or name stays
  // as text.
  QString title = QStringLiteral("%1 %2").arg(date, name);
  if (room > 0 && QFontMetrics(font.GetFont()).horizontalAdvance(title) > room) {
    constexpr int kSmallestTitlePoints = 7;
    QString lines = NadrTitleLines(QFontMetrics(font.GetFont()), date, name, room);
    // Each smaller size needs fresh metrics and a fresh break, as more words may fit a line. From
    // 10 points the sizes 9, 8 and 7 are tried; a profile font already at 7 or below is not
    // shrunk.
    while (lines.isEmpty() && font.m_nSize > kSmallestTitlePoints) {
      --font.m_nSize;
      lines = NadrTitleLines(QFontMetrics(font.GetFont()), date, name, room);
    }
    // Even the smallest size may be too wide; the name then stands unbroken under the date.
    title = lines.isEmpty() ? QStringLiteral("%1\n%2").arg(date, name) : lines;
  }
  chart.SetTitle(title, font, SettingColour("TitleFont", "TextColor"));
}

bool AddNadrChartSeries(CChartCtrl& chart, const CNadrEval& eval, const NADRCHARTSERIES& series) {
  // All the checks come before the first change to the chart, so a false return leaves it as it
  // was.
  if (series.row < 0 || series.row >= kNadrRows) return false;
  const double* row = eval.Row(series.row);
  const int count = eval.channels.rowCount[static_cast<std::size_t>(series.row)];
  if (row == nullptr || count <= 0) return false;
  const double dt = eval.channels.rowInterval[static_cast<std::size_t>(series.row)];
  const int first = std::clamp(series.first, 0, count);
  // Clamping to first keeps last - first from going negative, which would turn into a huge vector
  // size.
  const int last = series.last < 0 ? count : std::clamp(series.last, first, count);
  std::vector<double> x(static_cast<std::size_t>(last - first));
  std::vector<double> y(x.size());
  for (int i = first; i < last; ++i) {
    // Time counts from the row's start, not from first: with dt 0.01 and first 200, the first
    // point lies at 2.0 s, so a partial series lines up with whole ones.
    x[static_cast<std::size_t>(i - first)] = i * dt;
    y[static_cast<std::size_t>(i - first)] = series.factor * row[i];
  }

  chart.EnableRefresh(false);
  QCPAxis* axis = series.rightAxis ? chart.yAxis2 : chart.yAxis;
  if (!series.axisTitle.isEmpty()) axis->setLabel(series.axisTitle);
  QCPGraph* graph = chart.CreateLineSeries(series.name, series.colour,
                                           GetProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("LineWidth"), 1),
                                           GetProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("LineStyle"), 0));
  // The axis must be assigned before the rescale below, which goes by the graphs attached to it.
  graph->setValueAxis(axis);
  if (series.name.isEmpty()) graph->removeFromLegend();
  CChartCtrl::AddPoints(graph, x.data(), y.data(), x.size());
  axis->rescale();
  // The whole row sets the range even for a partial series: 500 samples at 0.01 s give 0 to 5 s.
  // The series added last decides it.
  chart.xAxis->setRange(0.0, count * dt);
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  return true;
}

bool NadrReportAccelSeries(CChartCtrl& chart, const CNadrEval* eval) { return NadrReportSeries(chart, eval, NadrAccelSeries()); }
// The null test is needed here as well, because NadrLoadInKg is handed the object before
// NadrReportSeries can check it.
bool NadrReportLoadSeries(CChartCtrl& chart, const CNadrEval* eval) {
  // A load that is no load in kg is not drawn (as a curve at 0 or in another scale).
  return eval != nullptr && NadrLoadInKg(*eval) && NadrReportSeries(chart, eval, NadrLoadSeries());
}
bool NadrReportSpeedSeries(CChartCtrl& chart, const CNadrEval* eval) { return NadrReportSeries(chart, eval, NadrSpeedSeries()); }
