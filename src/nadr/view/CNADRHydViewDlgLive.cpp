// The hydraulic view's live recording: its two threads, the live labels and chart, the record
// button and the test-kind menu.
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>

#include <algorithm>
#include <mutex>

#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "controls/CColorStatic.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/UnitSystem.h"
#include "devices/Ombr4/COmbr4.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/ColorRef.h"
#include "platform/MessageBox.h"
#include "core/Profile.h"

namespace {
// The record samples are 0.5 ms apart, 20 to a 45-byte record, 100 records a second.
constexpr double kLiveSecondsPerRecord = 0.01;
constexpr double kLiveWindowSeconds = 10.0;
constexpr int kLiveKinds = 10;
constexpr int kHydLiveTextSensorLost = 806;
constexpr int kHydLiveTextNotRecorded = 807;
constexpr int kHydLiveTextStoppedBeforeStart = 1830;
// Series of the live chart, in the order they are made.
enum LIVESERIES { LIVE_OPTICAL_FIRST = 0, LIVE_PRESSURE = 4, LIVE_LOAD, LIVE_GIVEN, LIVE_MEASURED, LIVE_SERIES };

std::mutex g_opticalMakerLock;
CNADRHydViewDlg::OpticalBoxMaker g_opticalMaker;

QString LiveFactorText(NADRNUMBER factor) { return factor ? PrintfFixedForUser(*factor, 1) : QStringLiteral("-/-"); }
}  // namespace

void CNADRHydViewDlg::SetOpticalBoxMaker(OpticalBoxMaker maker) {
  std::lock_guard lock(g_opticalMakerLock);
  g_opticalMaker = std::move(maker);
}

void CNADRHydViewDlg::StartLiveThreads() {
  if (m_live) return;
  // Each view records into a file of its own folder, so two views never share one.
  m_liveFolder = QDir(g_strBQ1Folder).filePath(QStringLiteral("Temp/") + QUuid::createUuid().toString(QUuid::Id128));
  if (!QDir().mkpath(m_liveFolder)) {
    SetStatus(IDI_NEUTRAL, QStringLiteral("The temporary folder of the pressure recording could not be created."), false, true);
    return;
  }
  m_live = std::make_shared<NADRLIVESHARED>();
  m_live->temporaryPath = QDir(m_liveFolder).filePath(QStringLiteral("actmeas.tml"));
  m_live->measurementFolder = Measurement().path;
  m_live->opticalPort = COmbr4::ProfilePort();
  {
    std::lock_guard lock(g_opticalMakerLock);
    m_live->makeOpticalBox = g_opticalMaker;
  }
  m_live->SetReceiver(this);
  m_opticalThread = std::thread(RunNadrOpticalInputThread, m_live);
  m_pressureThread = std::thread(RunNadrPressureThread, m_live);
}

double CNADRHydViewDlg::LiveSeconds(LPARAM bytes) {
  return (static_cast<double>(bytes) - 45.0) / 45.0 * kLiveSecondsPerRecord;
}

LRESULT CNADRHydViewDlg::OnPressureValue(WPARAM wParam, LPARAM lParam) {
  if (m_bClosing) return 0;
  const float kPa = static_cast<float>(static_cast<int>(wParam)) / 1000.0f;
  const QString unit = GetPressureUnitName(m_units.pressure);
  static_cast<CColorStatic*>(HydControl(IDC_LIVE_PRESSURE))
      ->setText(NadrHydNumberText(kPa * m_units.pressureFactor, m_units.pressureDecimals) + QLatin1Char(' ') + unit);
  const NADRHYDNUMBERS numbers = HydraulicNumbers();
  const NADRNUMBER load = NadrWeightByPressure(kPa, numbers.project.pistonArea);
  const NADRNUMBER given = NadrPressureFactor(kPa, numbers.project.staticPressure);
  const NADRNUMBER measured = NadrPressureFactor(kPa, NadrSetMeasuredStaticPressure(numbers));
  static_cast<CColorStatic*>(HydControl(IDC_GIVEN_FACTOR))->setText(LiveFactorText(given));
  static_cast<CColorStatic*>(HydControl(IDC_MEASURED_FACTOR))->setText(LiveFactorText(measured));
  CChartCtrl* chart = TestChart();
  if (lParam == 0 || chart == nullptr || chart->GetSeriesCount() < LIVE_SERIES) return 0;
  // Values of the stop's tail arrive after the stop: the whole recording stays in view.
  if (!m_bChartLive) return 0;
  const double t = LiveSeconds(lParam);
  chart->EnableRefresh(false);
  {
    chart->GetSeries(LIVE_PRESSURE)->addData(t, kPa * m_units.pressureFactor);
    // A load or factor whose number is missing gets no point, as in the report's chart.
    if (RecordingKind() == NADRTEST_WEIGHT_BY_PRESSURE && load) chart->GetSeries(LIVE_LOAD)->addData(t, *load * m_units.loadFactor);
    if (given) chart->GetSeries(LIVE_GIVEN)->addData(t, *given);
    if (measured) chart->GetSeries(LIVE_MEASURED)->addData(t, *measured);
    // The left axis follows the values; so does the right one for the load.
    chart->yAxis->rescale();
    if (RecordingKind() == NADRTEST_WEIGHT_BY_PRESSURE) chart->yAxis2->rescale();
  }
  chart->GetBottomAxis()->setRange(t - kLiveWindowSeconds, t);
  chart->RefreshCtrl();  // drawn once, when redraw resumes
  chart->EnableRefresh(true);
  return 0;
}

LRESULT CNADRHydViewDlg::OnOpticalInputs(WPARAM wParam, LPARAM lParam) {
  CChartCtrl* chart = TestChart();
  if (lParam == 0 || m_bClosing || !m_bChartLive || chart == nullptr || chart->GetSeriesCount() < LIVE_SERIES) return 0;
  const double t = LiveSeconds(lParam);
  chart->EnableRefresh(false);
  for (int k = 0; k < 4; ++k) chart->GetSeries(LIVE_OPTICAL_FIRST + k)->addData(t, (wParam >> k) & 1U);
  chart->RefreshCtrl();  // drawn once, when redraw resumes
  chart->EnableRefresh(true);
  return 0;
}

LRESULT CNADRHydViewDlg::OnDeviceState(WPARAM wParam, LPARAM) {
  if (m_bClosing || !m_live) return 0;
  // The pressure thread has ended a recording whose sensor was pulled out and stores what came.
  const bool lost = wParam == NADRLIVE_LOST && m_bChartLive;
  if (lost) EndLiveRecording();
  const bool ready = !lost && m_live->deviceState == NADRLIVE_READY;
  if (!ready)
    for (int id : {int(IDC_LIVE_PRESSURE), int(IDC_GIVEN_FACTOR), int(IDC_MEASURED_FACTOR)})
      static_cast<CColorStatic*>(HydControl(id))->setText(QStringLiteral("-/-"));
  // A sensor that keeps sending after a stop takes no new recording until it is quiet: the view
  // says so beneath the record button for as long as the thread waits.
  HydControl(IDC_SENSOR_NOTE)->setVisible(m_live->deviceState == NADRLIVE_SENDING);
  UpdateRecordButton();
  // Last, so that the view already shows the sensor gone while the message waits for the user.
  if (lost) ShowMessageBox(this, UiTextOfId(kHydLiveTextSensorLost), QStringLiteral("Quillon"), MB_OK | MB_ICONWARNING);
  return 0;
}

void CNADRHydViewDlg::UpdateRecordButton() {
  // A running recording keeps its button: it is the only way to stop it. A stopped one gives
  // it back once it is stored and the sensor is ready again.
  const bool ready = m_live && !m_bStoring && m_live->deviceState == NADRLIVE_READY;
  HydControl(IDC_RECORD)->setEnabled(m_bChartLive || ready);
}

void CNADRHydViewDlg::OnRecord() {
  // The button is disabled while a stopped recording is being stored.
  if (m_bClosing || !m_live || m_bStoring) return;
  ClearResultPanel();
  if (!m_bChartLive) {
    ChooseTestKind();
    return;
  }
  EndLiveRecording();
}

void CNADRHydViewDlg::OnRecordingStored() {
  m_bStoring = false;
  if (!m_bClosing) UpdateRecordButton();
}

void CNADRHydViewDlg::EndLiveRecording() {
  // The thread's message follows unless it never took the recording: stopped before its next
  // turn with the sensor ready, or the sensor went away first.
  m_bStoring = m_live->StopRecording();
  ShowLiveRecordingEnded();
  if (!m_bStoring)
    ShowMessageBox(this,
                   UiTextOfId(m_live->deviceState == NADRLIVE_READY ? kHydLiveTextStoppedBeforeStart
                                                                    : kHydLiveTextNotRecorded),
                   QStringLiteral("Quillon"), MB_OK | MB_ICONWARNING);
}

void CNADRHydViewDlg::ShowLiveRecordingEnded() {
  m_bChartLive = false;
  TestList()->setEnabled(true);
  static_cast<QPushButton*>(HydControl(IDC_RECORD))->setText(UiTextOfId(374));
  if (CChartCtrl* chart = TestChart()) {
    chart->EnableRefresh(false);
    const QCPRange whole = chart->GetBottomAxis()->range();
    chart->GetBottomAxis()->setRange(0, std::max(whole.upper, 0.0));
    chart->RefreshCtrl();  // drawn once, when redraw resumes
    chart->EnableRefresh(true);
  }
  UpdateRecordButton();
}

void CNADRHydViewDlg::ChooseTestKind() {
  QMenu menu(this);
  for (int id = 1; id <= kLiveKinds; ++id) {
    QAction* action = menu.addAction(NadrTestListText(static_cast<std::uint8_t>('A' + id - 1)));
    action->setData(id);
  }
  QWidget* button = HydControl(IDC_RECORD);
  const QPoint at = button->mapToGlobal(QPoint(0, button->height() - 3));
  int id = 0;
  if (m_kindMenuRunner) {
    id = m_kindMenuRunner(menu, at);
  } else if (QAction* chosen = menu.exec(at)) {
    id = chosen->data().toInt();
  }
  if (id < 1 || id > kLiveKinds || m_bClosing || !m_live) return;
  const auto kind = static_cast<std::uint8_t>('A' + id - 1);
  // The sensor may have gone while the menu was open. The thread's first values are handled
  // after this returns, when the chart below is ready for them.
  if (m_bStoring || m_live->deviceState != NADRLIVE_READY || !m_live->RequestRecording(kind)) {
    UpdateRecordButton();
    ShowMessageBox(this, UiTextOfId(kHydLiveTextNotRecorded), QStringLiteral("Quillon"), MB_OK | MB_ICONWARNING);
    return;
  }
  m_bChartLive = true;
  TestList()->setEnabled(false);
  static_cast<QPushButton*>(button)->setText(UiTextOfId(298));
  SetupRecordChart(kind);
}

void CNADRHydViewDlg::SetupRecordChart(std::uint8_t kind) {
  CChartCtrl* chart = TestChart();
  if (chart == nullptr) return;
  const bool weight = kind == NADRTEST_WEIGHT_BY_PRESSURE;
  chart->EnableRefresh(false);
  chart->GetBottomAxis()->setRange(-kLiveWindowSeconds, 0);
  chart->clearGraphs();
  const int width = GetProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("LineWidth"), 1);
  struct LIVELOOK {
    COLORREF colour;
    bool right;
  };
  const LIVELOOK looks[LIVE_SERIES] = {
      {RGB(255, 201, 14), !weight},
      {RGB(255, 128, 0), !weight},
      {RGB(255, 0, 128), !weight},
      {RGB(128, 128, 0), !weight},
      {RGB(0, 0, 128), false},
      {SettingColour("LoadChart", "ChannelSum"), true},
      {RGB(153, 51, 0), !weight},
      {RGB(0, 176, 80), true},
  };
  for (const LIVELOOK& look : looks) {
    QCPGraph* series = chart->CreateLineSeries(QString(), look.colour, width, 0);
    series->setValueAxis(look.right ? chart->yAxis2 : chart->yAxis);
    series->removeFromLegend();
  }
  chart->yAxis->setLabel(QStringLiteral("%1 [%2]").arg(UiTextOfId(238), GetPressureUnitName(m_units.pressure)));
  chart->yAxis2->setVisible(true);
  if (weight) {
    chart->yAxis2->setLabel(QStringLiteral("%1 [%2]").arg(UiTextOfId(172), m_units.loadText));
  } else {
    chart->yAxis2->setLabel(UiTextOfId(1027));
    chart->yAxis2->setRange(0, 2);
  }
  chart->RefreshCtrl();  // drawn once, when redraw resumes
  chart->EnableRefresh(true);
}
