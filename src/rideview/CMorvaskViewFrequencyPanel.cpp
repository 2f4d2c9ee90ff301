// The ride view's frequency analysis: the panel under the maximised chart with the spectrum
// chart, the evaluation frame (two lines on the analysed chart and two edits), the three
// spectrum kinds, the largest value and the speed inside the frame.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "charts/CChartCtrl.h"
#include "charts/CChartCursorCrossMarker.h"
#include "charts/CChartStandardAxis.h"
#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/PanelNumbers.h"
#include "rideview/QuantityUnitText.h"
#include "rideview/RideViewTexts.h"
#include "rideview/FrequencyPanelMaximum.h"

namespace {

// The largest spectrum the engine returns.
constexpr int kSpectrumWorkValues = 8192;
constexpr int kSpectrumTextMaximum = 1396;       // "Max %1 @ %2 Hz"
constexpr int kSpectrumTextMaximumAbove1 = 1397;  // "Max (> 1 Hz) %1 @ %2 Hz"
constexpr int kSpectrumStartEdit = 1057;
constexpr int kSpectrumEndEdit = 1059;
constexpr int kSpectrumSpeedText = 1061;
// The position in this array is the spectrum kind, 0 to 2, and the same index picks the colour in
// kSpectrumFill.
constexpr int kSpectrumKindRadio[3] = {1053, 1054, 1055};
// COLORREF values are ordered blue, green, red from the high byte down, so 0xA00000 is a blue and
// 0x000080 a dark red.
constexpr COLORREF kSpectrumFill[3] = {0xA00000, 0x408000, 0x000080};
constexpr COLORREF kSpectrumBorder = 0xA00000;
constexpr COLORREF kSpectrumFrameColour = 0x0000FF;
QString SpectrumFrequencyTitle() { return QStringLiteral("%1 %2").arg(UiTextOfId(kRideTextFrequency), QStringLiteral("[Hz]")); }

}  // namespace

// Returns the index of the last visible chart, or -1 if there is none. With one chart maximised,
// that is the maximised one.
int CMorvaskViewDlg::AnalysedChart() const {
  for (int d = kMorvaskTimeCharts - 1; d >= 0; --d) {
    const MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(d)];
    if (def.bVisible && def.pChart) return d;
  }
  return -1;
}

void CMorvaskViewDlg::OnFrequencyAnalysis() {
  m_bSpectrumShown = !m_bSpectrumShown;
  ShowFrequencyAnalysis(m_bSpectrumShown);
}

// Opening adds the speed to the analysed chart and selects the first kind; closing takes the speed
// series and its axis away again. Without a visible chart it returns after removing the boundary
// lines, and m_bSpectrumShown is left as it was.
void CMorvaskViewDlg::ShowFrequencyAnalysis(bool show) {
  // The boundary pairs would hide the frame lines: they go on opening and on closing.
  for (MORVASKCHARTDEF& def : m_chartDefs) {
    for (CChartCursorFrame*& line : def.pBoundaryCursor) {
      if (line && def.pChart) def.pChart->RemoveCursor(line->GetCursorId());
      line = nullptr;
    }
  }
  const int analysed = AnalysedChart();
  if (analysed < 0) return;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(analysed)];
  CChartCtrl& chart = *def.pChart;
  if (show) {
    PlotSpeed(analysed, false, 2);
    // Does nothing if kind 0 is already selected. The spectrum is then brought up to date through
    // the frame edits that LayoutFrequencyPanel fills.
    SetSpectrumKind(0);
  } else {
    // The id counts from 1 and 0 means no speed series: id 2 is series index 1. The comparison
    // with the series count keeps an outdated id from reaching past the end.
    if (def.nSpeedSerieId > 0 && static_cast<int>(def.nSpeedSerieId) <= chart.GetSeriesCount()) {
      QCPGraph* speed = chart.GetSeries(static_cast<int>(def.nSpeedSerieId) - 1);
      // The listener has to go first, because removeGraph deletes the graph and the pointer is
      // invalid afterwards.
      chart.UnregisterMouseListener(speed);
      chart.removeGraph(speed);
    }
    def.nSpeedSerieId = 0;
    chart.yAxis2->setVisible(false);
    chart.RefreshCtrl();
  }
  // Set before the layout, because StackTimeCharts reads it to choose the height share and to show
  // or hide the spectrum chart and the panel.
  m_bSpectrumShown = show;
  LayoutFrequencyPanel(show);
}

void CMorvaskViewDlg::RemoveFrameLines() {
  // Goes through the addresses of the two members so that both can be set to null. Each line is
  // removed from the chart it reports as its own, which need not be the chart analysed now.
  for (CChartCursorFrame** line : {&m_pFrameStartCursor, &m_pFrameEndCursor}) {
    if (!*line) continue;
    if (CChartCtrl* chart = (*line)->GetChart()) chart->RemoveCursor((*line)->GetCursorId());
    *line = nullptr;
  }
}

void CMorvaskViewDlg::LayoutFrequencyPanel(bool show) {
  const int analysed = AnalysedChart();
  if (analysed < 0) return;
  // The time charts take 60 % of the chart area; the spectrum chart and the panel the rest.
  StackTimeCharts();
  if (!show) {
    RemoveFrameLines();
    return;
  }
  for (int id : {1073, 1087, 1079, 1083}) SetRotationText(id, true, true, -1.0);
  SetRotationText(1075, false, true, -1.0);
  for (int id : {1091, 1095}) SetRotationText(id, true, false, -1.0);
  UpdateRotatingParts();
  const QString diameterUnit = GetDiameterUnitName(ReadSettingInt("Units", "Diameter"));
  for (int id : {1068, 1086, 1078, 1082, 1090, 1094})
    if (auto* label = qobject_cast<QLabel*>(Control(id))) label->setText(diameterUnit);
  if (auto* label = qobject_cast<QLabel*>(Control(1108))) label->setText(QStringLiteral("rpm"));

  CChartCtrl& chart = *m_chartDefs[static_cast<size_t>(analysed)].pChart;
  // The end line is made first because the start line receives it in its constructor. Lines that
  // already exist are kept and only moved. The chart owns them; the members are plain pointers
  // that RemoveFrameLines clears.
  if (!m_pFrameEndCursor) {
    auto end = std::make_unique<CChartCursorFrame>(&chart, chart.xAxis);
    end->SetColor(kSpectrumFrameColour);
    end->RegisterListener(&m_cursorListener[0]);
    m_pFrameEndCursor = static_cast<CChartCursorFrame*>(chart.AttachCustomCursor(std::move(end)));
  }
  if (!m_pFrameStartCursor) {
    auto start = std::make_unique<CChartCursorFrame>(&chart, chart.xAxis, m_pFrameEndCursor);
    start->SetColor(kSpectrumFrameColour);
    start->SetStartEdge(true);
    start->RegisterListener(&m_cursorListener[0]);
    m_pFrameStartCursor = static_cast<CChartCursorFrame*>(chart.AttachCustomCursor(std::move(start)));
  }
  // The frame starts as the middle third of the time axis shown now.
  const QCPRange range = chart.xAxis->range();
  // An axis showing 6 to 36 s gives a frame from 16 to 26 s.
  const double first = range.lower + range.size() / 3.0;
  const double second = range.lower + 2.0 * range.size() / 3.0;
  m_pFrameStartCursor->SetValue(first);
  m_pFrameEndCursor->SetValue(second);
  auto* startEdit = qobject_cast<QLineEdit*>(Control(kSpectrumStartEdit));
  auto* endEdit = qobject_cast<QLineEdit*>(Control(kSpectrumEndEdit));
  if (startEdit && endEdit) {
    // The edits' handlers take the frame over and compute the spectrum.
    startEdit->setText(PanelNumberText(first, 3));
    endEdit->setText(PanelNumberText(second, 3));
  }
  FillRotatingParts();
}

void CMorvaskViewDlg::InitSpectrumChart() {
  if (!m_pSpectrumChart) return;
  CChartCtrl& chart = *m_pSpectrumChart;
  const COLORREF grid = static_cast<COLORREF>(ReadSettingInt("ChartingCtrl", "GridColor"));
  chart.EnableRefresh(false);
  chart.SetZoomEnabled(true);
  chart.SetZoomRectColor(static_cast<COLORREF>(ReadSettingInt("ChartingCtrl", "ZoomRectColor")));
  CChartStandardAxis::Attach(chart.xAxis);
  ApplyAxisLooks(chart.xAxis, QStringLiteral("BottomAxis"), grid);
  chart.xAxis->setLabel(SpectrumFrequencyTitle());
  CChartStandardAxis::Attach(chart.yAxis);
  chart.setBackground(chart.palette().color(QPalette::Button));
  chart.axisRect()->setBackground(Qt::white);
  ApplyAxisLooks(chart.yAxis, QStringLiteral("LeftAxis"), grid);
  chart.yAxis->setLabel(QStringLiteral("%1 %2").arg(UiTextOfId(kRideTextAmplitude), QStringLiteral("[]")));
  // A start range only; UpdateSpectrum replaces it with one that fits the largest value.
  chart.yAxis->setRange(0.0, 3.0);
  ApplyLegendLooks(chart, ShowLegendSetting());
  // The bars register with the plot that owns the axes, and that plot deletes them, so the plain
  // pointer must not be deleted here.
  m_pSpectrumSerie = new QCPBars(chart.xAxis, chart.yAxis);
  // An absolute width is measured in pixels, so the bars stay one pixel wide at any zoom.
  m_pSpectrumSerie->setWidthType(QCPBars::wtAbsolute);
  m_pSpectrumSerie->setWidth(1.0);
  chart.RegisterMouseListener(m_pSpectrumSerie, &m_mouseListener);
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
}

void CMorvaskViewDlg::OnSpectrumKind(int kind) { SetSpectrumKind(kind); }

void CMorvaskViewDlg::SetSpectrumKind(int kind) {
  // Choosing the current kind again neither redraws nor computes anything, so a new frame has to
  // reach the spectrum through UpdateSpectrum.
  if (kind == m_nSpectrumKind) return;
  const int analysed = AnalysedChart();
  if (analysed < 0 || !m_pSpectrumChart) return;
  auto* cepstrum = qobject_cast<QAbstractButton*>(Control(kSpectrumKindRadio[2]));
  const bool cepstrumAllowed = cepstrum && cepstrum->isEnabled();
  int checked = kind >= 0 && kind <= 2 ? kind : -1;
  // Kind 2 counts only while its radio button is enabled. Otherwise -1 is passed, which matches
  // none of the ids, the method returns below, and m_nSpectrumKind keeps the former kind.
  if (checked == 2 && !cepstrumAllowed) checked = -1;
  SetRadioChecks(std::span<const int>(kSpectrumKindRadio), checked < 0 ? -1 : kSpectrumKindRadio[checked]);
  if (kind == 2 && !cepstrumAllowed) return;
  if (kind < 0 || kind > 2) return;

  CChartCtrl& chart = *m_pSpectrumChart;
  const QString unit = FormatQuantityUnit(m_chartDefs[static_cast<size_t>(analysed)].nQuantity);
  const QString amplitude = UiTextOfId(kRideTextAmplitude);
  const QString bottomTitle = kind == 2 ? QStringLiteral("%1 %2").arg(UiTextOfId(kRideTextTime), QStringLiteral("[s]"))
                                        : SpectrumFrequencyTitle();
  // Kind 0 is labelled in the quantity's own unit, the other kinds in its square: a unit of m/s²
  // becomes (m/s²)².
  const QString leftTitle = kind == 0 ? QStringLiteral("%1 [%2]").arg(amplitude, unit)
                                      : QStringLiteral("%1 [(%2)²]").arg(amplitude, unit);
  chart.EnableRefresh(false);
  if (kind != 2) {
    // The setting is in thousandths of a hertz: 50000 gives an axis up to 50 Hz. Kind 2 has a time
    // axis, whose range UpdateSpectrum sets from the computed values.
    const double highest = ReadSettingInt("Vantori", "MaxFreqFFT") / 1000.0;
    chart.xAxis->setRange(0.0, highest);
  }
  if (m_pSpectrumSerie) {
    m_pSpectrumSerie->setBrush(ChartColor(kSpectrumFill[kind]));
    m_pSpectrumSerie->setPen(QPen(ChartColor(kSpectrumBorder)));
  }
  // Must be stored before UpdateSpectrum runs, which reads the kind from this member.
  m_nSpectrumKind = kind;
  chart.xAxis->setLabel(bottomTitle);
  chart.yAxis->setLabel(leftTitle);
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  // Clears the maximum of the former kind, which would otherwise stay on the chart if the
  // computation below fails.
  SetSpectrumInfoText(QString());
  UpdateSpectrum();
}

// Takes one edge of the frame from its edit, moves the line there and computes the spectrum. Text
// that is no number leaves edge, line and spectrum unchanged.
void CMorvaskViewDlg::TakeFrameEdit(int editId, double& edge, CChartCursorFrame* line) {
  const auto* edit = qobject_cast<QLineEdit*>(Control(editId));
  const std::optional<float> value = edit ? ParsePanelFloat(edit->text()) : std::nullopt;
  // The edge holds a float widened to double, so reading the same text again compares exactly
  // equal and ends here. Because edge is set before the line moves, a nested call with the same
  // text also stops at this test.
  if (!value || static_cast<double>(*value) == edge) return;
  edge = *value;
  if (line) line->SetValue(edge);
  UpdateSpectrum();
}

void CMorvaskViewDlg::OnFrameStartChanged() { TakeFrameEdit(kSpectrumStartEdit, m_dFrameStart, m_pFrameStartCursor); }

void CMorvaskViewDlg::OnFrameEndChanged() { TakeFrameEdit(kSpectrumEndEdit, m_dFrameEnd, m_pFrameEndCursor); }

// Computes the spectrum of the frame on the analysed chart and shows bars, maximum and speeds.
// False means that the chart, the series or the work memory is lacking; a computation that fails
// still returns true, with an empty chart.
bool CMorvaskViewDlg::UpdateSpectrum() {
  const int analysed = AnalysedChart();
  if (analysed < 0 || !m_pSpectrumChart || !m_pSpectrumSerie) return false;
  // Emptied before anything can fail, so that bars of an earlier frame are not kept as if they
  // belonged to this one.
  m_pSpectrumSerie->data()->clear();
  // 8192 doubles take 64 KiB, hence the heap. The nothrow form gives null instead of an exception,
  // which the next test relies on.
  const std::unique_ptr<double[]> values(new (std::nothrow) double[kSpectrumWorkValues]);
  if (!values) return false;
  double resolution = 0.0;
  int count = 0;
  if (!m_evaluator.ComputeSpectrum(m_dFrameStart, m_dFrameEnd, m_chartDefs[static_cast<size_t>(analysed)].nQuantity,
                                   m_nSpectrumKind, resolution, count, values.get(), m_dFrameSpeedMax, m_dFrameSpeedMean)) {
    m_pSpectrumChart->RefreshCtrl();
    return true;
  }
  // The count sizes x and limits the reads from values, so it must not exceed the work array: 9000
  // would become 8192.
  count = std::clamp(count, 0, kSpectrumWorkValues);
  // An escalator runs at its rated speed.
  if (m_evaluator.m_nMode == RIDEEVAL_ISO_WM || m_evaluator.m_nMode == RIDEEVAL_ISO_WH)
    m_dFrameSpeedMax = m_dFrameSpeedMean = m_measurement.project.ratedSpeed;

  std::vector<double> x;
  bool haveX = true;
  try {
    x.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    // Without memory for x only the texts and bars are left out; the series stays empty and the
    // method still returns true.
    haveX = false;
  }
  if (haveX) {
    // Value i lies at i times the resolution: with 0.25 Hz, value 4 is at 1 Hz. For kind 2 the
    // same product is a time in seconds.
    for (int i = 0; i < count; ++i) x[static_cast<size_t>(i)] = i * resolution;
    const auto [maximum, at] = FindSpectrumMaximum(m_nSpectrumKind, values.get(), count, resolution);

    const int speedUnit = ReadSettingInt("Units", "Speed");
    // The factor is applied only to the text; the two speed members keep their unconverted values.
    const double speedFactor = GetSpeedUnitFactor(0, speedUnit);
    const int decimals = GetSpeedDecimals();
    const QString unitName = GetSpeedUnitName(speedUnit);
    if (auto* speedText = qobject_cast<QLabel*>(Control(kSpectrumSpeedText)))
      speedText->setText(UiTextOfId(1142)
                             .arg(UiTextOfId(kRideTextSpeed), PanelNumberText(m_dFrameSpeedMax * speedFactor, decimals),
                                  unitName, PanelNumberText(m_dFrameSpeedMean * speedFactor, decimals)));
    // Stays empty for kind 2, so the call below then clears the text on the chart.
    QString maximumText;
    if (m_nSpectrumKind == 0)
      maximumText = UiTextOfId(kSpectrumTextMaximum).arg(PanelNumberText(maximum, 3), PanelNumberText(at, 3));
    else if (m_nSpectrumKind == 1)
      maximumText = UiTextOfId(kSpectrumTextMaximumAbove1).arg(PanelNumberText(maximum, 3), PanelNumberText(at, 3));
    SetSpectrumInfoText(maximumText);

    CChartCtrl& chart = *m_pSpectrumChart;
    chart.EnableRefresh(false);
    // The last argument tells QCustomPlot that the keys are already sorted, which holds because x
    // rises with i.
    m_pSpectrumSerie->setData(QVector<double>(x.begin(), x.end()), QVector<double>(values.get(), values.get() + count), true);
    // Leaves a tenth of the height free above the highest value: a maximum of 2.0 gives an axis up
    // to 2.2.
    chart.yAxis->setRange(0.0, 1.1 * maximum);
    // 400 values at 0.01 s give an axis from 0 to 4 s.
    if (m_nSpectrumKind == 2) chart.xAxis->setRange(0.0, count * resolution);
    chart.RefreshCtrl();
    chart.EnableRefresh(true);
    chart.RegisterMouseListener(m_pSpectrumSerie, &m_mouseListener);
  }
  UpdateRotatingParts();
  return true;
}

// The text object is created on the first call and reused afterwards; the chart owns it. An empty
// string blanks it without removing it.
void CMorvaskViewDlg::SetSpectrumInfoText(const QString& text) {
  if (!m_pSpectrumChart) return;
  CChartCtrl& chart = *m_pSpectrumChart;
  if (!m_pSpectrumInfoText) {
    auto info = std::make_unique<CChartCursorInfoText>(&chart, chart.xAxis, chart.yAxis);
    info->SetFixed(true);
    m_pSpectrumInfoText = static_cast<CChartCursorInfoText*>(chart.AttachCustomCursor(std::move(info)));
  }
  m_pSpectrumInfoText->SetText(text);
  chart.RefreshCtrl();
}
