/*
 * Shows the live streams of an acceleration, a sound and a load device in three panels and
 * switches their recording on and off. OnInitDialog starts four threads that work on m_shared;
 * their readings reach the page as messages, which the handlers scale with each channel's gain and
 * offset and append to a chart of the last ten seconds. The displayReady flag paces drawing: a
 * handler clears it and ArmRefreshTick sets it again after the refresh interval. Spectra are
 * computed one at a time on a further thread. Closing clears the run flag and is answered once all
 * stream threads have ended.
 */
#include "pages/CMeasurementDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <cmath>

#include "charts/ChartLooks.h"
#include "controls/CColorStatic.h"
#include "core/AppGlobals.h"
#include "core/FileHelpers.h"
#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "core/SettingDefaults.h"
#include "pages/OnlineFrequencyAnalysis.h"
#include "pages/OnlineStreamRecords.h"
#include "pages/OnlineStreams.h"
#include "platform/CClock.h"
#include "platform/Messaging.h"
#include "core/PrintfNumber.h"
#include "platform/ThreadHandOver.h"

namespace {
constexpr double kMeasGravity = 9.80665;
// Width of the time axis; AppendPoints also drops points older than this.
constexpr double kMeasWindowSeconds = 10.0;
// Live curves per device, indexed by its MEAS_DEV number; they match the series that
// SetupChartSeries adds.
constexpr int kMeasChannelsOf[] = {4, 1, 12};
// The legend names of the live series: the axes "X axis" to "Second Z axis" (four texts in a
// row), the spectrum "Frequency analysis", the sound "Sound Level"; and its rows at most.
constexpr int kTextOnlineAxisX = 274;
constexpr int kTextOnlineSpectrum = 300;
constexpr int kTextOnlineSoundLevel = 358;
constexpr int kOnlineLegendRows = 4;

// A COLORREF holds red in its lowest byte and blue in its third: 0xE8A200 gives red 0x00, green
// 0xA2, blue 0xE8, a blue tone.
QColor MeasColour(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

Qt::PenStyle MeasPenStyle(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// A state outside 0 to 3 gets the grey of state 0 instead of reading past the table.
QPixmap MeasStateIcon(int state) {
  static const QColor kColours[] = {QColor(160, 160, 160), QColor(30, 170, 60), QColor(200, 40, 40), QColor(230, 160, 20)};
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(kColours[state >= 0 && state < 4 ? state : 0]);
  painter.setPen(Qt::darkGray);
  painter.drawEllipse(1, 1, 14, 14);
  return pixmap;
}
}  // namespace

CMeasurementDlg::CMeasurementDlg(int projectNumber, QWidget* parent) : QWidget(parent), m_shared(this) {
  m_shared.projectNumber = projectNumber;
  m_shared.devices[MEAS_DEV_ACCEL].nominalRate = 1000.0;
  // Six times the first rate, in step with the six secondZ samples that OnAccelData averages per
  // record.
  m_shared.devices[MEAS_DEV_ACCEL].secondRate = 6000.0;
  m_shared.devices[MEAS_DEV_SOUND].nominalRate = 1.0;
  m_shared.devices[MEAS_DEV_LOAD].nominalRate = 100.0;
  // A store failure is shown on the page's own thread; the device thread goes on.
  m_shared.storeFailed = [this](const QString& text) {
    HandOverTo(this, [this, text] {
      m_storeFailures.push_back(text);
      // The text is kept in any case; the box is left out on the offscreen platform, where nobody
      // could close it and its event loop would not end.
      if (QGuiApplication::platformName() != QLatin1String("offscreen")) QMessageBox::warning(this, QString(), text);
    });
  };
  // The factors are read once, here, so the curves keep the units that were set when the page was
  // made.
  m_panels[MEAS_DEV_ACCEL].unitFactor = GetAccUnitFactor(ACC_MS2, ReadSettingInt("Units", "Acceleration"));
  m_panels[MEAS_DEV_LOAD].unitFactor = GetLoadUnitFactor(LOAD_KG, ReadSettingInt("Units", "Load"));

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_pId = new QLineEdit(this);
  m_pId->setMaxLength(16);
  m_pRecord = new QPushButton(UiTextOfId(374), this);
  // UpdateDevicePanel enables the button as soon as a device is ready.
  m_pRecord->setEnabled(false);
  connect(m_pRecord, &QPushButton::clicked, this, &CMeasurementDlg::OnRecord);
  top->addWidget(new QLabel(UiTextOfId(122), this));
  top->addWidget(m_pId);
  top->addWidget(m_pRecord);
  top->addStretch(1);
  layout->addLayout(top);
  layout->addWidget(BuildPanel(MEAS_DEV_ACCEL, UiTextOfId(270)), 1);
  layout->addWidget(BuildPanel(MEAS_DEV_SOUND, UiTextOfId(379)), 1);
  layout->addWidget(BuildPanel(MEAS_DEV_LOAD, UiText(2)), 1);
}

// The threads use m_shared by reference, so they must have ended before any member is destroyed.
CMeasurementDlg::~CMeasurementDlg() { StopThreads(); }

// Fills the device's PANEL with its widgets. The chart stays without curves until SetupChartSeries
// runs.
QWidget* CMeasurementDlg::BuildPanel(int device, const QString& title) {
  PANEL& panel = m_panels[static_cast<size_t>(device)];
  auto* group = new QGroupBox(title, this);
  auto* layout = new QVBoxLayout(group);
  auto* row = new QHBoxLayout;
  panel.name = new QLabel(group);
  panel.calibration = new CColorStatic(group);
  panel.stateText = new QLabel(group);
  panel.stateIcon = new QLabel(group);
  row->addWidget(new QLabel(UiText(8), group));
  row->addWidget(panel.name);
  row->addSpacing(20);
  row->addWidget(new QLabel(UiText(9), group));
  row->addWidget(panel.calibration);
  row->addStretch(1);
  row->addWidget(panel.stateIcon);
  row->addWidget(panel.stateText);
  layout->addLayout(row);
  // The spectrum's axis choice in a row of its own: beside the device's fields it would
  // squeeze its names on a narrow page.
  if (device == MEAS_DEV_ACCEL) {
    auto* axes = new QHBoxLayout;
    axes->addWidget(BuildSpectrumAxisGroup(group));
    axes->addStretch(1);
    layout->addLayout(axes);
  }
  panel.chart = new QCustomPlot(group);
  panel.chart->setMinimumHeight(120);
  layout->addWidget(panel.chart, 1);
  return group;
}

QWidget* CMeasurementDlg::BuildSpectrumAxisGroup(QWidget* parent) {
  auto* box = new QGroupBox(UiTextOfId(300), parent);
  auto* layout = new QHBoxLayout(box);
  for (int axis = 0; axis < 4; ++axis) {
    auto* radio = new QRadioButton(UiTextOfId(274 + axis), box);
    radio->setAutoExclusive(false);  // the page shows exactly the chosen axis itself
    radio->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);  // never narrower than its name
    // A click and the accessibility interface's toggle alike: the axis turned on is chosen,
    // and the chosen one cannot be turned off.
    connect(radio, &QRadioButton::toggled, this, [this, axis](bool checked) {
      if (checked || axis == m_shared.spectrumAxis) OnSpectrumAxis(axis);
    });
    layout->addWidget(radio);
    m_spectrumRadios[static_cast<size_t>(axis)] = radio;
  }
  // Called after the loop because OnSpectrumAxis touches all four radio buttons.
  OnSpectrumAxis(m_shared.spectrumAxis);
  return box;
}

// The choice takes effect with the next spectrum that StartSpectrum begins. The new axis must be
// stored before the buttons change: going from 0 to 2, button 0 then reports "off" while the
// chosen axis is already 2, and the toggled handler ignores it. Stored afterwards, that report
// would choose axis 0 again.
void CMeasurementDlg::OnSpectrumAxis(int axis) {
  if (axis < 0 || axis >= 4) return;
  m_shared.spectrumAxis = static_cast<uint8_t>(axis);
  for (int k = 0; k < 4; ++k) m_spectrumRadios[static_cast<size_t>(k)]->setChecked(k == axis);
}

// Panels, charts and the file number are prepared before the first stream thread starts, so no
// thread finds the shared file number unset.
void CMeasurementDlg::OnInitDialog() {
  for (int i = 0; i < static_cast<int>(m_nDeviceCount); ++i) {
    UpdateDevicePanel(i);
    SetupChartAxes(i);
    SetupChartSeries(i);
  }
  m_shared.fileNumber = static_cast<int>(FindHighestTMLNumber(0, m_shared.ProjectFolder()));
  StartStreamThread(&RunAccelStream);
  StartStreamThread(&RunSoundStream);
  StartStreamThread(&RunLoadStream);
  StartStreamThread(&RunSyncFiles);
}

// Runs one stream function to its end on a thread of its own and then reports that end to the
// page's thread. FinishClose depends on this report, so each thread in m_threads has to give it
// exactly once.
void CMeasurementDlg::StartStreamThread(void (*stream)(MEASSHARED&)) {
  m_threads.emplace_back([this, stream] {
    stream(m_shared);
    // The page outlives the thread (its destructor joins), so the call is queued safely.
    HandOverTo(this, [this] { OnStreamThreadEnded(); });
  });
}

// Runs on the page's thread, so the counter needs no lock. Threads that end before the page closes
// count too: if one of four has already ended, the close waits for the other three.
void CMeasurementDlg::OnStreamThreadEnded() {
  ++m_nEndedThreads;
  if (m_bClosing && m_nEndedThreads == m_threads.size()) FinishClose();
}

void CMeasurementDlg::FinishClose() {
  if (m_bCloseAnswered) return;
  // Set before StopThreads empties m_threads, so that a later call cannot answer the close a
  // second time.
  m_bCloseAnswered = true;
  StopThreads();  // every stream thread has ended; the spectrum thread is one computation
  // The two values of the close request go back unchanged with the answer.
  PostMessage(window(), WM_TAB_CLOSED, m_closeWParam, m_closeLParam);
}

void CMeasurementDlg::StopThreads() {
  // Cleared before the joins; the stream loops run until they see it, and a join would otherwise
  // wait without end.
  m_shared.run = 0;
  for (std::jthread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
  m_threads.clear();
  // No new spectrum can start meanwhile, because StartSpectrum runs on the page's thread, which is
  // waiting here, and it refuses once the run flag is cleared.
  if (m_spectrumThread.joinable()) m_spectrumThread.join();
}

void CMeasurementDlg::SetupChartAxes(int device) {
  QCustomPlot* chart = m_panels[static_cast<size_t>(device)].chart;
  const COLORREF grid = SettingColour("ChartingCtrl", "GridColor");
  ApplyAxisLooks(chart->xAxis, QStringLiteral("BottomAxis"), grid);
  ApplyAxisLooks(chart->yAxis, QStringLiteral("LeftAxis"), grid);
  chart->yAxis->setPadding(60);
  chart->setBackground(palette().button());
  chart->legend->setVisible(ShowLegendSetting());
  if (device == MEAS_DEV_ACCEL) {
    // The spectrum's frequency on the top axis, its amplitude on the right one.
    ApplyAxisLooks(chart->xAxis2, QStringLiteral("BottomAxis"), grid);
    ApplyAxisLooks(chart->yAxis2, QStringLiteral("LeftAxis"), grid);
    chart->xAxis2->setVisible(true);
    chart->yAxis2->setVisible(true);
    // Half of the nominal 1000 Hz, shown until DrawSpectrum sets the range from the first
    // spectrum's own rate.
    chart->xAxis2->setRange(0, 500);
  }
  if (ReadSettingInt("OnlineMeasurement", "AxisLabel") != 0) {
    chart->xAxis->setLabel(UiTextOfId(190) + QStringLiteral(" [s]"));
    if (device == MEAS_DEV_ACCEL) {
      chart->yAxis->setLabel(QStringLiteral("%1 [%2]").arg(UiTextOfId(279), GetAccUnitName(ReadSettingInt("Units", "Acceleration"))));
      chart->yAxis2->setLabel(chart->yAxis->label());
      chart->xAxis2->setLabel(UiTextOfId(304) + QStringLiteral(" [Hz]"));
    } else if (device == MEAS_DEV_SOUND) {
      chart->yAxis->setLabel(QStringLiteral("%1 [dB(A)]").arg(UiTextOfId(358)));
    } else {
      chart->yAxis->setLabel(QStringLiteral("%1 [%2]").arg(UiTextOfId(172), GetLoadUnitName(ReadSettingInt("Units", "Load"))));
    }
  }
}

// Builds the device's curves anew, at start-up and again whenever a recording begins, so a
// recording starts with an empty chart. Names, colours and line styles are read from the settings
// each time.
void CMeasurementDlg::SetupChartSeries(int device) {
  PANEL& panel = m_panels[static_cast<size_t>(device)];
  QCustomPlot* chart = panel.chart;
  chart->clearPlottables();
  // clearPlottables has just deleted the graphs these pointers named. The spectrum bars go with
  // them and are therefore made again below.
  panel.series.fill(nullptr);
  if (device == MEAS_DEV_ACCEL) {
    m_pSpectrumBars = new QCPBars(chart->xAxis2, chart->yAxis2);
    m_pSpectrumBars->setPen(QPen(MeasColour(0xE8A200)));
    m_pSpectrumBars->setBrush(MeasColour(0xE8A200));
    // The width counts in axis units, so DrawSpectrum can make each bar exactly one frequency bin
    // wide.
    m_pSpectrumBars->setWidthType(QCPBars::wtPlotCoords);
    m_pSpectrumBars->setName(UiTextOfId(kTextOnlineSpectrum));
  }
  chart->xAxis->setRange(-kMeasWindowSeconds, 0);
  QSettings profile;
  auto addSeries = [&](int k, COLORREF colour, const QString& section, const QString& name) {
    QCPGraph* graph = chart->addGraph();
    graph->setName(name);
    QPen pen(MeasColour(colour));
    pen.setWidth(profile.value(section + QStringLiteral("/LineWidth"), 1).toInt());
    pen.setStyle(MeasPenStyle(profile.value(section + QStringLiteral("/LineStyle"), 0).toInt()));
    graph->setPen(pen);
    graph->setAdaptiveSampling(true);
    panel.series[static_cast<size_t>(k)] = graph;
  };
  if (device == MEAS_DEV_ACCEL) {
    const QString vr3 = QStringLiteral("VR3Chart");
    addSeries(0, SettingColour(vr3, QStringLiteral("ChartColorAccAxisX")), vr3, UiTextOfId(kTextOnlineAxisX));
    addSeries(1, SettingColour(vr3, QStringLiteral("ChartColorAccAxisY")), vr3, UiTextOfId(kTextOnlineAxisX + 1));
    addSeries(2, SettingColour(vr3, QStringLiteral("ChartColorAccAxisZ")), vr3, UiTextOfId(kTextOnlineAxisX + 2));
    addSeries(3, 0x800080, vr3, UiTextOfId(kTextOnlineAxisX + 3));
    // With Scaling 2 the value axis is fixed, and AppendPoints leaves it alone. The largest of the
    // three settings serves all axes, in thousandths: 2000, 5000 and 3000 give a range from -5 to
    // 5.
    if (ReadSettingInt("VR3Chart", "Scaling") == 2) {
      double m = 0;
      for (const char* key : {"ManualScalingX", "ManualScalingY", "ManualScalingZ"})
        m = std::max(m, static_cast<double>(ReadSettingInt("VR3Chart", key)));
      chart->yAxis->setRange(-m / 1000.0, m / 1000.0);
    }
  } else if (device == MEAS_DEV_SOUND) {
    addSeries(0, SettingColour("SoundChart", "ChartColor"), QStringLiteral("SoundChart"),
              UiTextOfId(kTextOnlineSoundLevel));
  } else {
    // The colour settings and names count channels from 1, the series from 0: series 0 is "CH 01"
    // and series 11 is "CH 12".
    for (int k = 0; k < 12; ++k)
      addSeries(k, static_cast<COLORREF>(LoadChannelColourSetting(k + 1)),
                QStringLiteral("SoundChart"), QStringLiteral("CH %1").arg(k + 1, 2, 10, QLatin1Char('0')));
  }
  // The acceleration chart, lower below its axis choice, takes three rows.
  StackLegendInColumns(chart->legend, device == MEAS_DEV_ACCEL ? kOnlineLegendRows - 1 : kOnlineLegendRows);
  // A queued replot is drawn once when control returns to the event loop, however many were
  // requested before.
  chart->replot(QCustomPlot::rpQueuedReplot);
}

// Compares the device's present texts with those last shown and changes only what differs;
// shownOnce forces the first fill. Does nothing for an unknown device or once the page is
// stopping.
void CMeasurementDlg::UpdateDevicePanel(int device) {
  if (device < 0 || device >= static_cast<int>(m_nDeviceCount) || !m_shared.run) return;
  PANEL& panel = m_panels[static_cast<size_t>(device)];
  const MEASDEVICETEXTS live = m_shared.Texts(device);
  if (!panel.shownOnce || live.name != panel.shown.name) panel.name->setText(live.name);
  // Dates less than 500 ms apart count as the same. An invalid date on either side counts as a
  // change, so the label is then refreshed on every call.
  const bool dateChanged = !live.calibrationDate.isValid() || !panel.shown.calibrationDate.isValid() ||
                           std::abs(live.calibrationDate.msecsTo(panel.shown.calibrationDate)) >= 500;
  if (!panel.shownOnce || dateChanged) {
    if (!live.calibrationDate.isValid()) {
      panel.calibration->setText(QString());
      panel.calibration->SetTextColor(palette().windowText().color());
      panel.calibration->SetBackgroundColor(palette().button().color());
    } else {
      panel.calibration->setText(UiDateText(live.calibrationDate.date()));
      // The limit day itself is still in time: with a limit of 365 days, a calibration 365 days
      // old is normal and one of 366 days turns white on dark red.
      const bool overdue = live.calibrationDate.daysTo(QDateTime::currentDateTime()) > g_nDefaultCalibDays;
      panel.calibration->SetTextColor(overdue ? QColor(Qt::white) : palette().windowText().color());
      panel.calibration->SetBackgroundColor(overdue ? QColor(0x7F, 0, 0) : palette().button().color());
    }
    panel.calibration->update();
  }
  if (!panel.shownOnce || live.state != panel.shown.state) {
    // Text number 0 stands for "no text", so state 0 shows an empty label.
    static const int kStateTexts[] = {0, 376, 377, 378};
    const int state = live.state >= 0 && live.state < 4 ? live.state : 0;
    panel.stateText->setText(kStateTexts[state] == 0 ? QString() : UiTextOfId(kStateTexts[state]));
    panel.stateIcon->setPixmap(MeasStateIcon(state));
  }
  panel.shown = live;
  panel.shownOnce = true;
  // Looks at all devices, not just the one updated, because a single ready device is enough to
  // record.
  bool anyReady = false;
  for (unsigned i = 0; i < m_nDeviceCount; ++i) anyReady = anyReady || m_shared.devices[i].state == MEAS_STATE_READY;
  m_pRecord->setEnabled(anyReady);
}

QString CMeasurementDlg::StateText(int device) const { return m_panels[static_cast<size_t>(device)].stateText->text(); }
QString CMeasurementDlg::CalibrationText(int device) const {
  return m_panels[static_cast<size_t>(device)].calibration->text();
}
QString CMeasurementDlg::NameText(int device) const { return m_panels[static_cast<size_t>(device)].name->text(); }

// Counts the points still held, which are those of the visible window, not everything received.
int CMeasurementDlg::PointCount(int device) const {
  int points = 0;
  for (QCPGraph* graph : m_panels[static_cast<size_t>(device)].series)
    if (graph) points += graph->dataCount();
  return points;
}

// Toggles between recording and idle. A start fixes the ID (16 characters at most), takes a new
// file number, empties the charts and locks the ID field; a stop clears the ID and unlocks the
// field.
void CMeasurementDlg::OnRecord() {
  if (!m_shared.recording) {
    m_shared.SetMeasurementId(m_pId->text().left(16));
    m_shared.fileNumber = static_cast<int>(FindHighestTMLNumber(0, m_shared.ProjectFolder()) + 1);
    for (unsigned i = 0; i < m_nDeviceCount; ++i) {
      SetupChartSeries(static_cast<int>(i));
      m_shared.devices[i].lastCounter = 0;
    }
    m_pRecord->setText(UiTextOfId(298));
    m_pId->setEnabled(false);
    // Set last, when the ID, file number and counters of the new recording are in place.
    m_shared.recording = 1;
  } else {
    m_pRecord->setText(UiTextOfId(374));
    m_pId->clear();
    m_shared.SetMeasurementId(QString());
    m_pId->setEnabled(true);
    m_shared.recording = 0;
  }
}

LRESULT CMeasurementDlg::OnDeviceState(WPARAM wParam, LPARAM) {
  UpdateDevicePanel(static_cast<int>(wParam));
  return 0;
}

// The low byte of wParam is the device and the next byte the channel: 0x0302 is channel 3 of
// device 2. Values out of range are ignored. A channel whose gain is 0 gets no points in
// AppendPoints.
LRESULT CMeasurementDlg::OnChannelGain(WPARAM wParam, LPARAM lParam) {
  const auto device = static_cast<size_t>(wParam & 0xFF), channel = static_cast<size_t>((wParam >> 8) & 0xFF);
  if (device < m_nDeviceCount && channel < 12) m_panels[device].gains[channel] = static_cast<uint16_t>(lParam);
  return 0;
}

// Packed as in OnChannelGain. The 16 bits are kept unsigned here, but OnLoadData reads them back
// as signed.
LRESULT CMeasurementDlg::OnChannelOffset(WPARAM wParam, LPARAM lParam) {
  const auto device = static_cast<size_t>(wParam & 0xFF), channel = static_cast<size_t>((wParam >> 8) & 0xFF);
  if (device < m_nDeviceCount && channel < 12) m_panels[device].offsets[channel] = static_cast<uint16_t>(lParam);
  return 0;
}

// Opens the chart for its next drawing once the refresh interval has passed. The timer fires once,
// so every drawing has to arm it again. With the page as its context, the timer does not fire
// after the page is gone.
void CMeasurementDlg::ArmRefreshTick(int device) {
  const int rate = ReadSettingInt("OnlineMeasurement", "RefreshRate");
  QTimer::singleShot(CClock::Get().RealMs(RefreshIntervalMs(rate)), this, [this, device] {
    // A spectrum that waited for the chart takes this turn; the live points the next one.
    if (device == MEAS_DEV_ACCEL && m_pendingSpectrum) {
      const ONLINESPECTRUM spectrum = std::move(*m_pendingSpectrum);
      // Moving the value out leaves the optional filled. Without the reset each later tick would
      // take this branch again and displayReady would stay 0, which stops the live curves.
      m_pendingSpectrum.reset();
      DrawSpectrum(spectrum);
      ArmRefreshTick(device);
      return;
    }
    m_shared.devices[static_cast<size_t>(device)].displayReady = 1;
  });
}

// Adds one point per channel at `t` seconds and slides the window along: t = 25 shows 15 to 25.
// Channels without a series or with gain 0 are skipped, though the time axis still moves.
void CMeasurementDlg::AppendPoints(int device, double t, const std::array<double, 12>& values, int channels) {
  PANEL& panel = m_panels[static_cast<size_t>(device)];
  for (int k = 0; k < channels; ++k) {
    QCPGraph* graph = panel.series[static_cast<size_t>(k)];
    if (graph == nullptr || panel.gains[static_cast<size_t>(k)] == 0) continue;
    // Points that left the window are dropped, so a long recording draws no more than it shows.
    graph->data()->removeBefore(t - kMeasWindowSeconds);
    graph->addData(t, values[static_cast<size_t>(k)]);
  }
  panel.chart->xAxis->setRange(t - kMeasWindowSeconds, t);
  // Only the acceleration chart can have a fixed value axis; the others always fit their data.
  if (device != MEAS_DEV_ACCEL || ReadSettingInt("VR3Chart", "Scaling") != 2) panel.chart->yAxis->rescale();
  panel.chart->replot(QCustomPlot::rpQueuedReplot);
}

LRESULT CMeasurementDlg::OnAccelData(PROGRAMMESSAGE& msg) {
  MEASDEVICE& dev = m_shared.devices[MEAS_DEV_ACCEL];
  const ACCSTREAMREC* rec = msg.Payload<ACCSTREAMREC>();
  // Records that arrive during the refresh interval or while a spectrum is being computed are not
  // drawn. The curve is thus a selection of the stream, and curve and spectrum take turns on the
  // chart.
  if (rec == nullptr || !dev.displayReady || !m_shared.spectrumIdle) return 0;
  dev.displayReady = 0;
  const PANEL& panel = m_panels[MEAS_DEV_ACCEL];
  // The counter runs in milliseconds: 2500 is 2.5 s.
  const double t = rec->counter / 1000.0;
  std::array<double, 12> values{};
  double secondZ = 0;
  for (const uint16_t s : rec->secondZ) secondZ += s;
  const double raw[4] = {double(rec->x), double(rec->y), double(rec->z), secondZ / 6.0};
  for (size_t k = 0; k < 4; ++k) {
    if (panel.gains[k] == 0) continue;
    // The gain is the number of raw steps for 2 g. With offset 2048 and gain 800, a raw value of
    // 2448 gives 400 × 2 × 9.80665 / 800 = 9.80665 m/s².
    double value = (raw[k] - panel.offsets[k]) * 2.0 * kMeasGravity / panel.gains[k];
    // Both Z channels lose the constant 1 g of gravity, so the example above shows 0. This comes
    // before the unit factor because kMeasGravity is in m/s².
    if (k >= 2) value -= kMeasGravity;
    values[k] = value * panel.unitFactor;
  }
  AppendPoints(MEAS_DEV_ACCEL, t, values, kMeasChannelsOf[MEAS_DEV_ACCEL]);
  StartSpectrum();
  ArmRefreshTick(MEAS_DEV_ACCEL);
  return 0;
}

void CMeasurementDlg::StartSpectrum() {
  if (!m_shared.spectrumIdle || !m_shared.run) return;
  // The last spectrum thread has set the idle flag as its last step: it is ending.
  if (m_spectrumThread.joinable()) m_spectrumThread.join();
  const PANEL& panel = m_panels[MEAS_DEV_ACCEL];
  const int axis = m_shared.spectrumAxis;
  // A copy of the axis and its scaling, so that a new choice or gain on the page does not change a
  // computation already running.
  const SPECTRUMAXIS params{axis, panel.offsets[static_cast<size_t>(axis)], panel.gains[static_cast<size_t>(axis)],
                            panel.unitFactor};
  // Cleared before the thread starts. Cleared afterwards, it could overwrite the idle flag of a
  // thread that has already finished, and no further spectrum or live point would come.
  m_shared.spectrumIdle = 0;
  m_spectrumThread = std::jthread([this, params] { RunSpectrumThread(m_shared, params); });
}

LRESULT CMeasurementDlg::OnSpectrumReady(PROGRAMMESSAGE& msg) {
  ONLINESPECTRUM* spectrum = msg.Payload<ONLINESPECTRUM>();
  // An empty spectrum or one without a rate is dropped here, which also spares DrawSpectrum a
  // division by zero bins.
  if (spectrum == nullptr || spectrum->values.empty() || spectrum->fs <= 0) return 0;
  std::atomic<uint8_t>& ready = m_shared.devices[MEAS_DEV_ACCEL].displayReady;
  if (!ready) {
    // Drawn when the chart's refresh interval has passed (ArmRefreshTick).
    m_pendingSpectrum = std::move(*spectrum);
    return 0;
  }
  ready = 0;
  DrawSpectrum(*spectrum);
  ArmRefreshTick(MEAS_DEV_ACCEL);
  return 0;
}

void CMeasurementDlg::DrawSpectrum(const ONLINESPECTRUM& spectrum) {
  if (m_pSpectrumBars == nullptr) return;
  // With 500 bins at 1000 Hz, L is 1000 and the bins lie 1 Hz apart, from 0 to 499 Hz.
  const int points = static_cast<int>(spectrum.values.size());
  // Bin i lies at i × fs / L, L = 2 × the number of bins.
  const double df = spectrum.fs / (2.0 * points);
  QVector<double> frequencies(points), values(points);
  for (int i = 0; i < points; ++i) {
    frequencies[i] = i * df;
    values[i] = spectrum.values[static_cast<size_t>(i)];
  }
  m_pSpectrumBars->setWidth(df);
  // `true` says that the frequencies are already in ascending order, which spares a sort.
  m_pSpectrumBars->setData(frequencies, values, true);
  QCustomPlot* chart = m_panels[MEAS_DEV_ACCEL].chart;
  // The axis ends at half the sampling rate, since points × df = fs / 2.
  chart->xAxis2->setRange(0, points * df);
  // Fits the amplitude axis, also downwards, to the bars within the visible frequencies; the range
  // above must therefore be set first.
  m_pSpectrumBars->rescaleValueAxis(false, true);
  chart->replot(QCustomPlot::rpQueuedReplot);
}

int CMeasurementDlg::SpectrumPointCount() const { return m_pSpectrumBars ? m_pSpectrumBars->data()->size() : 0; }

double CMeasurementDlg::SpectrumTopFrequency() const {
  return m_panels[MEAS_DEV_ACCEL].chart->xAxis2->range().upper;
}

// wParam is the time in milliseconds, lParam the raw level. With offset 50, gain 10 and factor 1,
// a raw 650 gives 60. A gain of 0 is not divided by; the value stays 0 and AppendPoints skips it.
LRESULT CMeasurementDlg::OnSoundData(WPARAM wParam, LPARAM lParam) {
  m_shared.devices[MEAS_DEV_SOUND].displayReady = 0;
  const PANEL& panel = m_panels[MEAS_DEV_SOUND];
  std::array<double, 12> values{};
  if (panel.gains[0] != 0) values[0] = (double(lParam) - panel.offsets[0]) / panel.gains[0] * panel.unitFactor;
  AppendPoints(MEAS_DEV_SOUND, static_cast<uint32_t>(wParam) / 1000.0, values, kMeasChannelsOf[MEAS_DEV_SOUND]);
  ArmRefreshTick(MEAS_DEV_SOUND);
  return 0;
}

LRESULT CMeasurementDlg::OnLoadData(PROGRAMMESSAGE& msg) {
  MEASDEVICE& dev = m_shared.devices[MEAS_DEV_LOAD];
  const LOADSTREAMREC* rec = msg.Payload<LOADSTREAMREC>();
  if (rec == nullptr) return 0;
  dev.displayReady = 0;
  const PANEL& panel = m_panels[MEAS_DEV_LOAD];
  // The counter counts samples, so it is divided by the rate: record 250 at 100 per second lies at
  // 2.5 s.
  const double t = rec->counter / dev.nominalRate.load();
  std::array<double, 12> values{};
  // Unlike the other devices, the load gain multiplies. The offset is signed: 0xFFF6 is -10, so a
  // raw 90 with gain 2 and factor 1 gives (90 + 10) × 2 = 200.
  for (size_t k = 0; k < 12; ++k)
    values[k] = (rec->values[k] - static_cast<int16_t>(panel.offsets[k])) * double(panel.gains[k]) * panel.unitFactor;
  AppendPoints(MEAS_DEV_LOAD, t, values, kMeasChannelsOf[MEAS_DEV_LOAD]);
  ArmRefreshTick(MEAS_DEV_LOAD);
  return 0;
}

LRESULT CMeasurementDlg::OnAddFile(PROGRAMMESSAGE& msg) {
  QWidget* main = window();
  // Passed on to the main window. A page that is its own window drops the message, as it would
  // otherwise post it to itself again and again.
  if (main != this) PostMessage(main, std::move(msg));
  return 0;
}

// The stream threads end within one pass of their loops, but a device call may hold one
// for as long as its time-outs (a sound level meter that does not answer): the user-interface
// thread does not wait for them. The close is answered once the last thread has said it ended.
LRESULT CMeasurementDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  // A repeated close request is ignored, so the values of the first one are kept for the answer.
  if (m_bClosing) return 0;
  m_bClosing = true;
  m_closeWParam = wParam;
  m_closeLParam = lParam;
  m_shared.run = 0;
  // When every thread has already ended, or none was started, no further end report will come, so
  // the close is answered at once.
  if (m_nEndedThreads == m_threads.size()) FinishClose();
  return 0;
}
