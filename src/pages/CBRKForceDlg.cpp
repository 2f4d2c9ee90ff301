/*
 * Runs the page for a force sensor: it shows the live force, takes the tare, starts and stops
 * recordings and draws them. A worker thread owns the device and reaches the page through posted
 * messages; the page steers it through shared flags and values, with the serial and ID texts
 * passed under a lock. The constructor only builds the widgets, while OnInitDialog loads the
 * profile, prepares the chart and then starts the worker. The worker has to be joined before the
 * page's members go away.
 */
#include "pages/CBRKForceDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "core/LanguageStrings.h"
#include "core/SettingDefaults.h"
#include "pages/DevicePageParts.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "core/PrintfNumber.h"
#include "platform/ThreadHandOver.h"

namespace {
constexpr int kForceLedBitmap = 130;
constexpr int kForceStopRescaleMs = 500;
// The range is kept in newtons, while its edit shows kN: 10000 appears as 10.0.
constexpr float kForceDefaultRange = 10000.0f;
constexpr int kForceDefaultFactor = 20000;  // 2.0 mV/V x 10000
constexpr int kForceUiTime = 190;
constexpr int kForceUiConnection = 105;

// A number typed by the user: the user's locale first, then the C locale; nothing when it is
// neither or not finite.
std::optional<double> ForceParseEdit(const QString& text) { return ReadUiNumber(text); }

// Converting a double outside the int range is undefined, so the value is clamped first; NaN
// cannot be clamped into the range and becomes 0.
int ForceClampToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The lowest byte is red and the third is blue, so 0xA00000 gives a blue of 160 with no red or
// green.
QColor ForceColour(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
}  // namespace

CBRKForceDlg::CBRKForceDlg(int DataID, QWidget* parent)
    : QWidget(parent), m_nDataID(DataID), m_tempDir(QDir::tempPath() + QStringLiteral("/quillon-force-XXXXXX")) {
  m_pLamp = MakeStatusLamp(this, kForceLedBitmap);
  m_pLamp->setText(UiTextOfId(kForceUiConnection));
  m_pForce = new CColorStatic(QStringLiteral("- N"), this);
  QFont big = m_pForce->font();
  big.setPointSize(18);
  m_pForce->setFont(big);
  m_pForce->SetTextColor(QColor(0, 0, 128));
  m_pForce->setMinimumWidth(220);
  m_pId = new QLineEdit(this);
  m_pId->setMaxLength(16);
  m_pSerial = new QLineEdit(this);
  m_pSensitivity = new QLineEdit(this);
  m_pRange = new QLineEdit(this);
  m_pTare = new QPushButton(UiTextOfId(871), this);
  m_pStart = new QPushButton(UiTextOfId(872), this);
  // Both buttons stay off until OnDeviceState hears that the converter was found.
  m_pTare->setEnabled(false);
  m_pStart->setEnabled(false);
  m_pChart = new CChartCtrl(this, 1204);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("ID"), this), 0, 0);
  fields->addWidget(m_pId, 0, 1);
  fields->addWidget(new QLabel(UiTextOfId(874), this), 1, 0);
  fields->addWidget(m_pSerial, 1, 1);
  fields->addWidget(new QLabel(UiTextOfId(875), this), 2, 0);
  fields->addWidget(m_pSensitivity, 2, 1);
  fields->addWidget(new QLabel(QStringLiteral("mV/V"), this), 2, 2);
  fields->addWidget(new QLabel(UiTextOfId(876), this), 3, 0);
  fields->addWidget(m_pRange, 3, 1);
  fields->addWidget(new QLabel(QStringLiteral("kN"), this), 3, 2);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_pTare);
  buttons->addWidget(m_pStart);
  buttons->addStretch(1);

  auto* top = new QHBoxLayout;
  auto* status = new QVBoxLayout;
  status->addWidget(m_pLamp);
  status->addWidget(m_pForce);
  status->addStretch(1);
  top->addLayout(status);
  top->addSpacing(20);
  top->addLayout(fields);
  top->addSpacing(20);
  top->addLayout(buttons);
  top->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_pChart, 1);

  connect(m_pTare, &QPushButton::clicked, this, &CBRKForceDlg::OnTare);
  connect(m_pStart, &QPushButton::clicked, this, &CBRKForceDlg::OnStartStop);
}

CBRKForceDlg::~CBRKForceDlg() {
  // The join comes first: a recording that ends during it can still set the keep flag read below,
  // and the worker uses members that are destroyed after this body.
  StopThread();
  // A recording that could not be stored stays where the message said it is.
  if (m_bKeepTemporary) m_tempDir.setAutoRemove(false);
}

// Cuts toward zero, so 3.7 gives 3 and -3.7 gives -3.
int CBRKForceDlg::WholeNewtons(double newtons) { return ForceClampToInt(std::trunc(newtons)); }

float CBRKForceDlg::SensitivityFromProfile() {
  bool ok = false;
  // The profile holds the sensitivity in ten-thousandths, so 20000 reads as 2.0 mV/V. An entry
  // that is no whole number also falls back to that default.
  const int factor = QSettings().value("ForceSensor/Faktor", kForceDefaultFactor).toInt(&ok);
  // A sensitivity of 0 or below would make every force infinite.
  return ok && factor > 0 ? float(factor) / 10000.0f : float(kForceDefaultFactor) / 10000.0f;
}

void CBRKForceDlg::OnInitDialog() {
  QSettings profile;
  // No lock is needed for the serial here, because the worker does not run yet.
  m_strSerial = profile.value("ForceSensor/Serial").toString();
  m_fRange = float(profile.value("ForceSensor/Messbereich", int(kForceDefaultRange)).toInt());
  m_fSensitivity = SensitivityFromProfile();
  m_pSensitivity->setText(PrintfFixedForUser(double(m_fSensitivity), 4));
  m_pRange->setText(PrintfFixedForUser(double(m_fRange) / 1000.0, 1));
  m_pSerial->setText(m_strSerial);
  // Connected after the first fill, so that showing the profile does not write it again.
  connect(m_pRange, &QLineEdit::textChanged, this, &CBRKForceDlg::OnRangeChange);
  connect(m_pSensitivity, &QLineEdit::textChanged, this, &CBRKForceDlg::OnSensitivityChange);
  connect(m_pSerial, &QLineEdit::textChanged, this, &CBRKForceDlg::OnSerialChange);
  connect(m_pId, &QLineEdit::textChanged, this, &CBRKForceDlg::OnIdChange);
  BuildChart();
  // Started last, since the worker scales its values with the range and sensitivity loaded above,
  // and its recorded samples are drawn into the series that BuildChart creates.
  m_thread = std::jthread([this] { ForceThread(); });
}

void CBRKForceDlg::BuildChart() {
  QSettings profile;
  const COLORREF grid = SettingColour("ChartingCtrl", "GridColor");
  ApplyAxisLooks(m_pChart->xAxis, QStringLiteral("BottomAxis"), grid);
  ApplyAxisLooks(m_pChart->yAxis, QStringLiteral("LeftAxis"), grid);
  m_pChart->xAxis->setLabel(UiTextOfId(kForceUiTime) + QStringLiteral(" [s]"));
  m_pChart->yAxis->setLabel(QStringLiteral("%1 [N]").arg(UiTextOfId(953)));
  // The empty chart already has the width of the window that moves along during a recording.
  m_pChart->xAxis->setRange(-kChartWindowSeconds, 0);
  m_pChart->setBackground(palette().button());
  ApplyLegendLooks(*static_cast<CChartCtrl*>(m_pChart), ReadSettingInt("ChartingCtrl", "ShowLegend") != 0);
  m_pSeries = m_pChart->addGraph();
  m_pSeries->setName(QStringLiteral("%1 [N]").arg(UiTextOfId(953)));
  QPen pen(ForceColour(0xA00000));
  pen.setWidth(profile.value("VR3Chart/LineWidth", 1).toInt());
  m_pSeries->setPen(pen);
  m_pChart->replot(QCustomPlot::rpQueuedReplot);
}

// The worker counts the number up for each recording, so a file kept after a failed store is not
// overwritten by the next one. An empty path, given when there is no temporary folder, makes the
// recording fail before it begins.
QString CBRKForceDlg::RecordingPath(int number) const {
  return m_tempDir.isValid() ? m_tempDir.filePath(QStringLiteral("actmeas%1.tml").arg(number)) : QString();
}

void CBRKForceDlg::StopThread() {
  // Cleared before the join, because the worker's loops end on this flag. A second call, from the
  // destructor after a tab close, finds nothing left to join.
  m_bAlive = 0;
  if (m_thread.joinable()) m_thread.join();
}

LRESULT CBRKForceDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  // A recording under way is ended and its storing attempted before the main window hears that the
  // tab is closed.
  StopThread();
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}

LRESULT CBRKForceDlg::OnDeviceState(WPARAM, LPARAM lParam) {
  const bool found = lParam == 1;
  m_pLamp->SetLedState(found ? 1 : 0);
  if (!found) m_pForce->setText(QStringLiteral("- N"));
  // The tare is locked while recording, as the worker works with the copy it took at the start.
  // The start button stays on, since it is also the stop button.
  m_pTare->setEnabled(found && !m_bRecord);
  m_pStart->setEnabled(found);
  return 0;
}

LRESULT CBRKForceDlg::OnForceValue(WPARAM wParam, LPARAM) {
  const auto newtons = static_cast<int>(static_cast<intptr_t>(wParam));
  // The worker posts the force without the tare. A requested tare is taken after this text is set,
  // so it shows from the next value on: 120 N is displayed once more, then 0 N.
  m_pForce->setText(QStringLiteral("%1 N").arg(WholeNewtons(double(newtons) - m_dTare)));
  if (m_bTareRequested) {
    m_dTare = double(newtons);
    m_bTareRequested = false;
  }
  return 0;
}

LRESULT CBRKForceDlg::OnForceRecorded(WPARAM wParam, LPARAM lParam) {
  // A sample message handled after the stop is not drawn, although its value was written to the
  // file before it was posted.
  if (!m_bRecord) return 0;
  // lParam counts the bytes written so far, this sample included, at 8 bytes a sample: 80 bytes
  // mean the tenth sample, at 10 / kSamplesPerSecond.
  const double t = double(lParam / 8) / kSamplesPerSecond;
  m_pSeries->addData(t, double(static_cast<int>(static_cast<intptr_t>(wParam))));
  m_pChart->xAxis->setRange(t - kChartWindowSeconds, t);
  m_pChart->yAxis->rescale();
  m_pChart->replot(QCustomPlot::rpQueuedReplot);
  return 0;
}

LRESULT CBRKForceDlg::OnAddForceFile(PROGRAMMESSAGE& msg) {
  QWidget* main = window();
  // When the page is itself the top-level window, forwarding would post the message back to this
  // handler again and again.
  if (main != this) PostMessage(main, std::move(msg));
  return 0;
}

void CBRKForceDlg::OnRangeChange() {
  const std::optional<double> kN = ForceParseEdit(m_pRange->text());
  // Text that is not a number, as it may be halfway through typing, leaves the last range in force
  // and in the profile.
  if (!kN) return;
  m_fRange = float(*kN * 1000.0);
  QSettings().setValue("ForceSensor/Messbereich", ForceClampToInt(double(m_fRange)));
}

void CBRKForceDlg::OnSensitivityChange() {
  const std::optional<double> value = ForceParseEdit(m_pSensitivity->text());
  // A sensitivity of 0 or below would make every force infinite: it is not taken.
  if (!value || *value <= 0.0 || float(*value) <= 0.0f) return;
  m_fSensitivity = float(*value);
  QSettings().setValue("ForceSensor/Faktor", ForceClampToInt(double(m_fSensitivity) * 10000.0));
}

void CBRKForceDlg::OnSerialChange() {
  {
    // RecordForce copies the serial under the same lock when a recording starts.
    std::lock_guard lock(m_textLock);
    m_strSerial = m_pSerial->text();
  }
  QSettings().setValue("ForceSensor/Serial", m_pSerial->text());
}

void CBRKForceDlg::OnIdChange() {
  std::lock_guard lock(m_textLock);
  m_strId = m_pId->text();
}

// Only leaves a request; OnForceValue takes the next live value as the tare.
void CBRKForceDlg::OnTare() { m_bTareRequested = true; }

void CBRKForceDlg::OnStartStop() {
  if (!m_bRecord) {
    m_pStart->setText(UiTextOfId(873));
    m_pTare->setEnabled(false);
    m_pSeries->data()->clear();
    m_pChart->replot(QCustomPlot::rpQueuedReplot);
    m_bShowSamples = 1;
    // Set last, after the old curve is gone and sample posting is on, because the worker begins
    // the recording as soon as it sees this flag.
    m_bRecord = 1;
    return;
  }
  m_bRecord = 0;
  m_pStart->setText(UiTextOfId(872));
  m_pTare->setEnabled(m_pLamp->GetLedState() != 0);
  // Cleared before the lock is taken, since the change signal calls OnIdChange, which takes the
  // same lock.
  m_pId->clear();
  {
    std::lock_guard lock(m_textLock);
    m_strId.clear();
  }
  // Once the last samples are in, the whole recording is shown.
  QTimer::singleShot(CClock::Get().RealMs(kForceStopRescaleMs), this, [this] { ShowWholeRecording(); });
}

void CBRKForceDlg::ShowWholeRecording() {
  bool found = false;
  const QCPRange keys = m_pSeries->getKeyRange(found);
  const QCPRange values = m_pSeries->getValueRange(found);
  // Without samples there is no range to show, and the axes stay as they are.
  if (!found) return;
  // The curve stays off the plot's edges: a margin of 3 % of each span (1 where the span is
  // 0). The legend stands outside the plot.
  const double keySpan = keys.upper > 0.0 ? keys.upper : 1.0;
  // The time axis starts at 0, so its span is the last sample's time: 20 s are shown as 0 to 20.6.
  m_pChart->xAxis->setRange(0, keys.upper + keySpan * 0.03);
  const double valueSpan = values.size() > 0.0 ? values.size() : 1.0;
  // Forces from -10 to 90 span 100 and are shown from -13 to 93.
  m_pChart->yAxis->setRange(values.lower - valueSpan * 0.03, values.upper + valueSpan * 0.03);
  m_pChart->replot(QCustomPlot::rpQueuedReplot);
}

void CBRKForceDlg::ReportStoreFailure(const QString& text, const QString& kept) {
  // Set here on the worker, not in the function handed over, so that the destructor sees it once
  // the thread is joined.
  if (!kept.isEmpty()) m_bKeepTemporary = 1;
  HandOverTo(this, [this, text, kept] {
    const QString shown = kept.isEmpty() ? text : text + QLatin1Char('\n') + QDir::toNativeSeparators(kept);
    m_storeFailures.push_back(shown);
    ShowMessageBox(this, shown, QString(), MB_OK | MB_ICONERROR);
  });
}
