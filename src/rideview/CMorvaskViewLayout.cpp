// The ride view's chart set-up, captions, the stacking of the time charts and the
// synchronisation of their time axes.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

#include "charts/CChartCtrl.h"
#include "charts/CChartStandardAxis.h"
#include "charts/ChartLooks.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideViewTexts.h"

namespace {

// Share of the height the time charts keep while the frequency panel is open.
constexpr double kMorvaskChartShareWithSpectrum = 0.6;
// Bottom margin of a time chart that shows no time labels, before the display scale.
constexpr int kMorvaskSmallMargin = 5;
// Seconds before a travel's start from which a zoomed range counts as showing that travel.
constexpr double kMorvaskTravelLead = 3.0;

// The captions that come from the UI string table.
struct MORVASKCAPTION {
  int control;
  int text;
};
constexpr MORVASKCAPTION kMorvaskCaptions[] = {
    {1042, 295}, {1046, 235}, {1049, 234}, {1047, 296}, {1048, 233}, {1050, 299}, {1051, 300}, {1052, 300},
    {1053, 301}, {1054, 302}, {1055, 303}, {1056, 306}, {1066, 307}, {1084, 308}, {1076, 309}, {1080, 310},
    {1074, 311}, {1069, 312}, {1062, 315}, {1060, 317}, {1097, 322}, {1098, 354}, {1106, 607}, {1101, 353},
    {1102, 372}, {1103, 282}, {1104, 506}, {1105, 605}, {1355, 618}, {1109, 619}, {1110, 620},
};

void SetMorvaskCaption(QWidget* control, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
}

// The bottom margin a chart needs for its time labels, as the chart computes it.
int MorvaskOwnBottomMargin(CChartCtrl& chart) {
  QCPAxisRect* rect = chart.axisRect();
  rect->setAutoMargins(rect->autoMargins() | QCP::msBottom);
  chart.xAxis->setTickLabels(true);
  chart.replot(QCustomPlot::rpImmediateRefresh);
  return rect->margins().bottom();
}

// A chart with the time labels (auto margin) or without them (a small fixed margin).
void SetMorvaskTimeLabels(CChartCtrl& chart, bool shown, int fixedMargin) {
  QCPAxisRect* rect = chart.axisRect();
  const bool wasShown = rect->autoMargins().testFlag(QCP::msBottom);
  if (shown == wasShown && (shown || rect->margins().bottom() == fixedMargin)) return;
  if (shown) {
    rect->setAutoMargins(rect->autoMargins() | QCP::msBottom);
  } else {
    rect->setAutoMargins(rect->autoMargins() & ~QCP::MarginSides(QCP::msBottom));
    QMargins margins = rect->margins();
    margins.setBottom(fixedMargin);
    rect->setMargins(margins);
  }
  chart.xAxis->setTickLabels(shown);
  chart.xAxis->setLabel(shown ? QStringLiteral("%1  [s]").arg(UiTextOfId(kRideTextTime)) : QString());
  chart.RefreshCtrl();
}

}  // namespace

bool CMorvaskViewDlg::InitCharts(CChartCtrl* chart, int index) {
  if (!chart || index < 0 || index > 3) return false;
  chart->EnableRefresh(false);
  const COLORREF grid = static_cast<COLORREF>(ReadSettingInt("ChartingCtrl", "GridColor"));
  chart->SetZoomEnabled(true);
  chart->SetZoomRectColor(static_cast<COLORREF>(ReadSettingInt("ChartingCtrl", "ZoomRectColor")));

  CChartStandardAxis::Attach(chart->xAxis);
  ApplyAxisLooks(chart->xAxis, QStringLiteral("BottomAxis"), grid);
  chart->xAxis->setLabel(QStringLiteral("%1  [s]").arg(UiTextOfId(kRideTextTime)));

  CChartStandardAxis::Attach(chart->yAxis);
  chart->setBackground(chart->palette().color(QPalette::Button));
  chart->axisRect()->setBackground(Qt::white);
  ApplyAxisLooks(chart->yAxis, QStringLiteral("LeftAxis"), grid);
  QCPAxisRect* rect = chart->axisRect();
  rect->setAutoMargins(QCP::msTop | QCP::msRight | QCP::msBottom);
  QMargins margins = rect->margins();
  margins.setLeft(static_cast<int>(80 * g_dDpiScale));
  rect->setMargins(margins);

  ApplyLegendLooks(*chart, ShowLegendSetting());
  chart->RefreshCtrl();
  chart->EnableRefresh(true);
  return true;
}

void CMorvaskViewDlg::InitFrequencyLabels() {
  for (const MORVASKCAPTION& caption : kMorvaskCaptions) SetMorvaskCaption(Control(caption.control), UiTextOfId(caption.text));
  SetMorvaskCaption(Control(1357), GetProfileString(QStringLiteral("FFT"), QStringLiteral("CARTEXT"), UiTextOfId(313)));
  SetMorvaskCaption(Control(1358), GetProfileString(QStringLiteral("FFT"), QStringLiteral("ROPETEXT"), UiTextOfId(314)));
  SetMorvaskCaption(Control(IDC_RAW_DATA),
                    QStringLiteral("%1 (%2)").arg(UiTextOfId(kRideTextRawData), UiTextOfId(kRideTextAcceleration)));
}

void CMorvaskViewDlg::StackTimeCharts() {
  if (!m_pChartArea || !m_charts[0]) return;
  const QRect area = m_pChartArea->geometry();
  const int width = area.width();
  const int height = area.height();
  int visible = 0;
  for (const MORVASKCHARTDEF& def : m_chartDefs) visible += def.bVisible ? 1 : 0;
  if (visible == 0) return;
  const int smallMargin = static_cast<int>(kMorvaskSmallMargin * g_dDpiScale);
  const double share = m_bSpectrumShown ? kMorvaskChartShareWithSpectrum : 1.0;
  int h = height / visible;
  int y = area.top();
  for (int i = 0; i < kMorvaskTimeCharts; ++i) {
    MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(i)];
    if (!def.pChart) continue;
    CChartCtrl& chart = *def.pChart;
    chart.setVisible(def.bVisible);
    if (!def.bVisible) continue;
    if (def.nBottomMargin < 0) def.nBottomMargin = MorvaskOwnBottomMargin(chart);
    int chartHeight = h;
    if (i == 0 && visible > 1) {
      SetMorvaskTimeLabels(chart, false, smallMargin);
      // Every chart keeps the same plotting height: the room of the lowest one's labels is
      // taken from the others.
      h -= (def.nBottomMargin - kMorvaskSmallMargin) / visible;
      chartHeight = h;
    } else if (i == 3 && visible > 1) {
      SetMorvaskTimeLabels(chart, true, smallMargin);
      chartHeight = h + (def.nBottomMargin - kMorvaskSmallMargin);
    } else {
      SetMorvaskTimeLabels(chart, visible == 1, smallMargin);
    }
    const int placed = static_cast<int>(chartHeight * share);
    chart.setGeometry(area.left(), y, width, placed);
    y = static_cast<int>(y + chartHeight * share);
  }
  // The frequency analysis takes the rest: the spectrum chart on the left, its panel beside it.
  m_pSpectrumChart->setVisible(m_bSpectrumShown);
  m_pFrequencyScroll->setVisible(m_bSpectrumShown);
  if (m_bSpectrumShown) {
    // The panel as wide as it needs, with room for its scroll bar, but at most 11/20 of the
    // width; narrower, it scrolls.
    const int panelHeight = area.bottom() + 1 - y;
    int needed = m_pFrequencyPanel->sizeHint().width();
    if (m_pFrequencyPanel->sizeHint().height() > panelHeight)
      needed += m_pFrequencyScroll->verticalScrollBar()->sizeHint().width();
    const int panelWidth = std::min(needed, width * 11 / 20);
    m_pSpectrumChart->setGeometry(area.left(), y, width - panelWidth, panelHeight);
    m_pFrequencyScroll->setGeometry(area.left() + width - panelWidth, y, panelWidth, panelHeight);
  }
}

LRESULT CMorvaskViewDlg::OnChartRefreshedMessage(WPARAM wParam, LPARAM) {
  const int id = static_cast<int>(wParam);
  // Only a time chart's redraw leads the others.
  const CChartCtrl* source = nullptr;
  for (const CChartCtrl* chart : m_charts)
    if (chart && chart->GetCtrlId() == id) source = chart;
  if (!source) return 0;
  for (CChartCtrl* chart : m_charts)
    if (chart) chart->EnableRefresh(false);
  // The travels are read only while no evaluation writes them.
  const bool travelsReady = m_evaluator.ResultsReady();
  const QCPRange range = source->xAxis->range();
  bool changed = false;
  for (CChartCtrl* chart : m_charts) {
    if (!chart || chart->GetCtrlId() == id) continue;
    const QCPRange own = chart->xAxis->range();
    if (own.lower == range.lower && own.upper == range.upper) continue;
    chart->xAxis->setRange(range);
    chart->RefreshCtrl();
    changed = true;
  }
  // The travel shown is the last one that starts less than 3 s after the range's beginning.
  int travel = -1;
  if (travelsReady) {
    const double dt = m_evaluator.m_dSamplePeriod;
    for (int k = 0; k < m_evaluator.m_nTravels && k < kMaxTravels; ++k)
      if (m_evaluator.m_phases[k].nAccStart * dt - kMorvaskTravelLead < range.lower) travel = k;
  }
  if (changed && travel >= 0 && travel != m_nCurrentTravel) SelectTravel(travel, false);
  for (CChartCtrl* chart : m_charts)
    if (chart) chart->EnableRefresh(true);
  return 0;
}
