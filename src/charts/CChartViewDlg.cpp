/*
 * Shows one measurement as a chart with its tools: zoom, averages between two movable lines, curve
 * balloons, printing and CSV export. InitDialog creates the controls, then picks a builder by the
 * measurement's kind; the builder adds curves through AddCurve and ends with FinishAxes. Zoom and
 * the average tool exclude each other, because both use the left mouse button on the plot. The
 * average tool borrows the series names to show its results in the legend, so the names are saved
 * when it opens and put back when it closes. Its lines belong to the chart, and the pointers kept
 * here only refer to them.
 */
#include "charts/CChartViewDlg.h"
#include "charts/CsvSaveDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCsvExport.h"
#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "charts/ChartTexts.h"
#include "controls/CTwoGroupRow.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/MeasKind.h"

namespace {

// The places along the time axis the curves' balloons take in turn.
constexpr std::size_t kBalloonSlots = 12;

QString AppTitle() { return QCoreApplication::applicationName(); }

// The object name is "ctrl" plus the id, so a control can be found by its id with findChild.
QPushButton* MakeButton(QWidget* parent, int id, int textId) {
  auto* button = new QPushButton(UiTextOfId(textId), parent);
  button->setObjectName(QStringLiteral("ctrl%1").arg(id));
  return button;
}

}  // namespace

CChartViewDlg::CChartViewDlg(const MEASUREMENTREF& request, QWidget* parent) : QWidget(parent), m_request(request) {
  InitDialog();
}

// Runs even if OnTabClose has already stopped the tensioning, so StopTensioning has to bear a
// second call.
CChartViewDlg::~CChartViewDlg() { StopTensioning(); }

// The order matters: the builders write into m_pChart, and AddBalloon reads m_pCurveInfo, so the
// controls must exist before the switch on the kind runs.
void CChartViewDlg::InitDialog() {
  m_pZoomButton = MakeButton(this, kZoomId, kTextZoom);
  m_pAverageButton = MakeButton(this, kAverageToolId, kTextAverageTool);
  m_pCurveInfo = new QCheckBox(UiTextOfId(kTextShowCurveInfo), this);
  m_pCurveInfo->setObjectName(QStringLiteral("ctrl%1").arg(kCurveInfoId));
  m_pTensioningButton = MakeButton(this, kTensioningId, kTextOptimalTensioning);
  m_pTensioningButton->setEnabled(false);
  m_pPrintButton = MakeButton(this, kPrintId, kTextPrint);
  m_pCsvButton = MakeButton(this, kSaveCsvId, kTextSaveCsv);
  m_pChart = new CChartCtrl(this, kChartId);
  m_pChart->setObjectName(QStringLiteral("ctrl%1").arg(kChartId));

  // The tools and the outputs in one row; where the window is narrower than that row, the
  // outputs go under the tools, so that every button stays whole and in sight.
  const auto group = [this](std::initializer_list<QWidget*> controls) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : controls) line->addWidget(control);
    return row;
  };
  QWidget* tools = group({m_pZoomButton, m_pAverageButton, m_pCurveInfo});
  QWidget* outputs = group({m_pTensioningButton, m_pPrintButton, m_pCsvButton});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(new CTwoGroupRow(tools, outputs, this));
  // Stretch 1 gives the chart the spare height, while the button row keeps its own.
  layout->addWidget(m_pChart, 1);

  connect(m_pZoomButton, &QPushButton::clicked, this, [this] { OnZoom(); });
  connect(m_pAverageButton, &QPushButton::clicked, this, [this] { OnAverageTool(); });
  connect(m_pCurveInfo, &QCheckBox::toggled, this, [this] { OnCurveInfo(); });
  connect(m_pTensioningButton, &QPushButton::clicked, this, [this] { OnOptimalTensioning(); });
  connect(m_pPrintButton, &QPushButton::clicked, this, [this] { OnPrint(); });
  connect(m_pCsvButton, &QPushButton::clicked, this, [this] { OnSaveCsv(); });

  CChartCtrl& chart = *m_pChart;
  chart.EnableRefresh(false);
  chart.SetTitle(m_request.measName, SettingFont(QStringLiteral("TitleFont")),
                 SettingColour("TitleFont", "TextColor"));
  // Also passes through ShowAverageTool(false), which does no harm this early: no names are saved
  // and both lines are null.
  SetZoomMode(true);
  chart.SetZoomRectColor(SettingColour("ChartingCtrl", "ZoomRectColor"));
  chart.setBackground(palette().color(QPalette::Button));
  chart.axisRect()->setBackground(Qt::white);

  // The builders' results are not needed here, since a builder that fails has already given the
  // axes a default span. Other kinds get a message and a chart without curves.
  switch (m_request.kind) {
    case MEASKIND_LOAD_MEAS:
      m_pTensioningButton->setEnabled(true);
      SetupAxes();
      BuildLoadChart();
      break;
    case MEASKIND_RIDE:
      SetupAxes();
      BuildAccelerationChart();
      break;
    case MEASKIND_SOUND:
      SetupAxes();
      BuildSoundChart();
      break;
    case MEASKIND_FORCE:
      SetupAxes();
      BuildForceChart();
      break;
    default:
      ShowMessageBox(this, UiTextOfId(919), AppTitle(), MB_OK);
      break;
  }
  // Without a named curve (a recording that could not be read) the legend would be an empty box.
  ApplyLegendLooks(chart, ShowLegendSetting() &&
                              LegendHasEntries(chart));
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
}

void CChartViewDlg::SetupAxes() {
  const COLORREF grid = SettingColour("ChartingCtrl", "GridColor");
  ApplyAxisLooks(m_pChart->GetBottomAxis(), QStringLiteral("BottomAxis"), grid);
  ApplyAxisLooks(m_pChart->GetLeftAxis(), QStringLiteral("LeftAxis"), grid);
  m_pChart->GetBottomAxis()->setLabel(QStringLiteral("%1 %2").arg(UiTextOfId(kTextTime), QStringLiteral(" [s]")));
}

// Call it after the curves are added. The time axis runs from 0 to the duration, or to 1 when
// there is none; the value axis covers the combined range of the series plus a margin. Values from
// 2 to 12 give 1.7 to 12.3.
void CChartViewDlg::FinishAxes(double duration) {
  m_pChart->GetBottomAxis()->setRange(0.0, duration > 0.0 ? duration : 1.0);
  bool found = false;
  QCPRange range;
  for (int i = 0; i < m_pChart->GetSeriesCount(); ++i) {
    bool ok = false;
    const QCPRange r = m_pChart->GetSeries(i)->getValueRange(ok);
    // A series without data reports no range; counting it in would pull the axis towards a value
    // that no curve has.
    if (!ok) continue;
    range = found ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
    found = true;
  }
  if (!found) range = QCPRange(0.0, 1.0);
  // A flat curve has no height to scale to, so it gets one unit either way: a constant 5 gives 4
  // to 6, and 3.94 to 6.06 with the margin.
  if (!(range.upper > range.lower)) range = QCPRange(range.lower - 1.0, range.upper + 1.0);
  // A small margin, so that the extreme values do not run along the plot's edges.
  const double margin = (range.upper - range.lower) * 0.03;
  m_pChart->GetLeftAxis()->setRange(range.lower - margin, range.upper + margin);
}

// Adds a series and, if it has values, a balloon with its minimum, maximum and mean. Points are
// paired by index, so x[i] must be the time of y[i]; if the lengths differ, the surplus is not
// plotted.
QCPGraph* CChartViewDlg::AddCurve(const QString& name, COLORREF colour, int width, int style, const std::vector<double>& x,
                                  const std::vector<double>& y) {
  QCPGraph* series = m_pChart->CreateLineSeries(name, colour, width, style);
  CChartCtrl::AddPoints(series, x.data(), y.data(), std::min(x.size(), y.size()));
  double min = 99999999.0;
  double max = -99999999.0;
  double sum = 0.0;
  for (double v : y) {
    min = std::min(min, v);
    max = std::max(max, v);
    sum += v;
  }
  // Without values there is no point to hang a balloon on, and the mean would divide by zero.
  if (!y.empty()) AddBalloon(series, min, max, sum / static_cast<double>(y.size()), y.size());
  return series;
}

void CChartViewDlg::AddBalloon(QCPGraph* series, double min, double max, double mean, std::size_t count) {
  const int decimals = GetProfileInt(QStringLiteral("KurvenInfoTool"), QStringLiteral("Nachkomma"), 2);
  const QString text = QStringLiteral("%1: %2 %3: %4 %5: %6")
                           .arg(UiTextOfId(kTextMin), PrintfFixedForUser(min, decimals), UiTextOfId(kTextMax),
                                PrintfFixedForUser(max, decimals), UiTextOfId(kTextAv),
                                PrintfFixedForUser(mean, decimals));
  // The curves' balloons stand apart: the n-th of up to twelve at its own twelfth of the
  // time axis, and at one of three heights above its point.
  const std::size_t slot = m_balloons.size() % kBalloonSlots;
  // The multiplication comes before the division, so no fraction is lost early. With 1200 points,
  // slot 0 gives 50, slot 1 gives 150 and slot 11 gives 1150; the result stays below count, as the
  // factor is at most 23/24. The thirteenth balloon starts again at slot 0.
  const auto index = static_cast<int>(count * (2 * slot + 1) / (2 * kBalloonSlots));
  auto balloon = std::make_unique<CChartBalloonLabel>(series, index, text);
  // The three heights are 30, 56 and 82, so neighbouring slots differ.
  balloon->SetHeightAbovePoint(30 + 26 * static_cast<int>(slot % 3));
  balloon->SetFont(ProfileFont(QStringLiteral("KurvenInfoToolFont"), QStringLiteral("Times New Roman"), 10));
  balloon->SetColours(ProfileColour(QStringLiteral("KurvenInfoTool"), QStringLiteral("LineColor"), 0),
                      ProfileColour(QStringLiteral("KurvenInfoTool"), QStringLiteral("BackColor"), 0xE1FFFF));
  // Balloons are made whether or not they are wanted, so that OnCurveInfo has only to switch their
  // visibility.
  balloon->SetVisible(m_pCurveInfo->isChecked());
  m_balloons.push_back(std::move(balloon));
}

// Switching zoom on closes the average tool first. Switching it off does not open the tool, and
// ShowAverageTool relies on that: it calls this with false, and a call back would never end.
void CChartViewDlg::SetZoomMode(bool on) {
  m_bZoomMode = on;
  if (on) ShowAverageTool(false);
  m_pChart->SetZoomEnabled(on);
}

void CChartViewDlg::OnZoom() {
  if (m_bZoomMode) return;
  m_bZoomMode = true;
  ShowAverageTool(false);
  m_pChart->SetZoomEnabled(true);
}

// The averages appear in the series names, which only the legend shows, so a legend switched off
// in the settings is brought up for the tool.
void CChartViewDlg::ShowLegendForTool() {
  if (ReadSettingInt("ChartingCtrl", "ShowLegend") != 1 && !m_pChart->legend->visible()) {
    ApplyLegendLooks(*m_pChart, true);
    m_pChart->RefreshCtrl();
  }
}

void CChartViewDlg::OnAverageTool() {
  // Opening the tool twice would save names that already carry the average text, and closing it
  // could not restore the plain ones.
  if (m_bAverageToolOn) return;
  m_bAverageToolOn = true;
  ShowLegendForTool();
  ShowAverageTool(true);
}

// Opening saves the names, adds a placeholder to them, turns zoom off and attaches two lines;
// closing puts the names back and removes the lines. It may also be called with false when the
// tool was never open.
void CChartViewDlg::ShowAverageTool(bool on) {
  CChartCtrl& chart = *m_pChart;
  chart.EnableRefresh(false);
  if (on) {
    m_seriesNames.clear();
    const QString empty = QStringLiteral(" %1: -").arg(UiTextOfId(kTextAv));
    for (int i = 0; i < chart.GetSeriesCount(); ++i) {
      m_seriesNames.push_back(chart.GetSeries(i)->name());
      chart.GetSeries(i)->setName(m_seriesNames.back() + empty);
    }
    const QCPRange range = chart.GetBottomAxis()->range();
    SetZoomMode(false);
    for (CChartCursorFrame* line : {m_pFirstLine, m_pSecondLine}) {
      if (line) chart.RemoveCursor(line->GetCursorId());
    }
    // RemoveCursor has taken the lines off the chart, so the pointers must not be used again. Null
    // also tells UpdateAverages that there is nothing to measure.
    m_pFirstLine = m_pSecondLine = nullptr;
    const COLORREF colour = ProfileColour(QStringLiteral("AverageTool"), QStringLiteral("LineColor"), 0);
    const auto makeLine = [&](double value) {
      // The chart takes ownership and hands back a pointer to the base type; the cast holds
      // because the object was created as a CChartCursorFrame in this same expression.
      auto* line = static_cast<CChartCursorFrame*>(
          chart.AttachCustomCursor(std::make_unique<CChartCursorFrame>(&chart, chart.GetBottomAxis())));
      line->SetColor(colour);
      line->RegisterListener(&m_cursorListener);
      // Comes after the colour and the listener, as the note on CChartCursorFrame asks.
      line->SetValue(value);
      return line;
    };
    // The lines start at one and two thirds of the visible time range: 0 to 30 s gives 10 and 20.
    // Neither has a partner, so they move independently and may cross.
    m_pFirstLine = makeLine(range.lower + (range.upper - range.lower) / 3.0);
    m_pSecondLine = makeLine(range.lower + (range.upper - range.lower) * 2.0 / 3.0);
    // Set last, when both pointers that UpdateAverages needs are in place.
    m_cursorListener.SetOwner(this);
  } else {
    m_bAverageToolOn = false;
    // If the tool was never opened the list is empty, so count is 0 and the names stay as they
    // are.
    const int count = std::min(chart.GetSeriesCount(), static_cast<int>(m_seriesNames.size()));
    for (int i = 0; i < count; ++i) chart.GetSeries(i)->setName(m_seriesNames[static_cast<std::size_t>(i)]);
    for (CChartCursorFrame* line : {m_pFirstLine, m_pSecondLine}) {
      if (line) chart.RemoveCursor(line->GetCursorId());
    }
    m_pFirstLine = m_pSecondLine = nullptr;
  }
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
}

LRESULT CChartViewDlg::OnChartCursorMoved(WPARAM, LPARAM) {
  // Keeps UpdateAverages from being entered again while its own redraw is still running.
  if (!m_bAveraging) {
    m_bAveraging = true;
    UpdateAverages();
    m_bAveraging = false;
  }
  return 0;
}

// Writes the mean of the samples between the two lines into each series name. The sample indices
// are worked out by division, not searched for, which relies on curves that start at time 0 and
// have an even spacing.
void CChartViewDlg::UpdateAverages() {
  // A cursor message already posted can arrive after the tool has closed and the lines are gone.
  if (!m_pFirstLine || !m_pSecondLine) return;
  CChartCtrl& chart = *m_pChart;
  QCPAxis* axis = chart.GetBottomAxis();
  const double a = AxisPixelToValue(axis, m_pFirstLine->GetPixelPosition());
  const double b = AxisPixelToValue(axis, m_pSecondLine->GetPixelPosition());
  // The lines can be dragged past each other, so the first one is not necessarily the earlier.
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  const int decimals = GetProfileInt(QStringLiteral("AverageTool"), QStringLiteral("Nachkomma"), 2);
  chart.EnableRefresh(false);
  const int count = std::min(chart.GetSeriesCount(), static_cast<int>(m_seriesNames.size()));
  for (int i = 0; i < count; ++i) {
    QCPGraph* series = chart.GetSeries(i);
    const auto data = series->data();
    QString text = QStringLiteral("-");
    const int points = data->size();
    if (points > 1) {
      // The spacing of the first two points stands for the whole curve. Each series has its own,
      // so curves with different rates get their own indices for the same pair of lines.
      const double dt = data->at(1)->key - data->at(0)->key;
      if (dt > 0.0) {
        // The cap at 2e9 keeps the quotient within int before the cast, even with a tiny dt; a
        // line left of time 0 starts at the first sample.
        const int first = lo < 0.0 ? 0 : static_cast<int>(std::min(lo / dt, 2e9));
        const int last = hi < 0.0 ? points - 1 : static_cast<int>(std::min(hi / dt, static_cast<double>(points - 1)));
        // Lines that fall on the same sample leave the dash, which also avoids dividing by zero.
        if (first < last) {
          double sum = 0.0;
          // The sample at last is left out. In a curve of 100 points with dt 0.5, lines at 2 and 5
          // s give first 4 and last 10: samples 4 to 9 are added and divided by 6.
          for (int j = first; j < last; ++j) sum += data->at(j)->value;
          text = QStringLiteral(" %1: %2").arg(UiTextOfId(kTextAv), PrintfFixedForUser(sum / (last - first), decimals));
        }
      }
    }
    // Built from the saved name, not the current one, so that repeated updates do not pile up
    // text.
    series->setName(m_seriesNames[static_cast<std::size_t>(i)] + text);
  }
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
}

void CChartViewDlg::OnCurveInfo() {
  const bool show = m_pCurveInfo->isChecked();
  for (const auto& balloon : m_balloons) balloon->SetVisible(show);
  m_pChart->RefreshCtrl();
}

void CChartViewDlg::OnPrint() {
  QTemporaryFile picture(QDir(QDir::tempPath()).filePath(QStringLiteral("quillon-chart-XXXXXX.png")));
  // The picture has to outlive this method, because the posted message carries only its path.
  // Every failure after this point must therefore delete the file itself.
  picture.setAutoRemove(false);
  if (!picture.open()) {
    ShowMessageBox(this, picture.errorString(), AppTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  const QString path = picture.fileName();
  // Opening was needed only to reserve a unique name; it is closed again so that SaveImage can
  // write to the path.
  picture.close();
  if (!m_pChart->SaveImage(path, kPrintWidth, kPrintHeight)) {
    QFile::remove(path);
    ShowMessageBox(this, QStringLiteral("%1\n%2").arg(UiTextOfId(kTextPrint), path), AppTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  // On success the file stays on disk for the receiver of the message.
  PostMessage(window(), WM_PRINT_CHART, 0, 0, MakeMessagePayload(std::pair<QString, MEASUREMENTREF>(path, m_request)));
}

LRESULT CChartViewDlg::OnExportCsvMessage(WPARAM, LPARAM) {
  SaveToCSV();
  return 0;
}

// Reads the recording again from its file instead of taking the plotted points. The kind is
// checked and the file loaded before the path is asked for, so the user does not pick a name for
// an export that cannot start.
bool CChartViewDlg::SaveToCSV() {
  if (!CChartCsvExport::IsExportable(m_request.kind)) {
    ShowMessageBox(this, UiTextOfId(kTextCsvKindNotExported), AppTitle(), MB_OK | MB_ICONERROR);
    return false;
  }
  CChartCsvExport csv;
  if (!csv.Load(m_request.kind, m_request.path)) {
    ShowMessageBox(this, QString(UiTextOfId(kTextNotReadable)).replace(QLatin1String("%s"), QDir::toNativeSeparators(m_request.path)),
                   AppTitle(), MB_OK | MB_ICONERROR);
    return false;
  }

  const QString path = AskCsvSavePath(this, true);
  // Cancelling the dialog counts as success; false is kept for failures that have been reported.
  if (path.isEmpty()) return true;

  QString error;
  // The unit and the factor are those the builder left behind when it drew the chart.
  if (!csv.Write(path, m_strUnit, m_dUnitFactor, CsvSeparatorsFor(QLocale::system()), error)) {
    ShowMessageBox(this, QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), error), AppTitle(),
                   MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

LRESULT CChartViewDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  // Stopped before the message goes out, since the window may destroy this view on receiving it.
  StopTensioning();
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
