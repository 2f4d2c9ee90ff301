/*
 * Runs a temperature calibration on a worker thread and lets the user write the three resulting
 * factors to the device. OnStart opens the port and starts the worker; its reports come back as
 * posted messages, and OnCalibResult copies their values into m_shown and m_factors on the
 * dialog's own thread, so these two need no lock. The atomic m_bRunning is the shared run flag:
 * the worker reaches it through m_link, and closing is refused while it is set. Write and Reset
 * join a finished worker before they use the port.
 */
#include "rideanalyser/CGKTempCalibDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "core/PrintfNumber.h"

namespace {
const QString kCalibNoValue = QStringLiteral("- ");
// The temperature rise a run needs, for the text of an aborted run.
constexpr int kCalibNeededRise = 5;

// An empty result means the code is no failure; OnCalibResult relies on that to stay silent for
// codes it does not know.
QString CalibFailureText(int code) {
  switch (code) {
    case CALIB_START_FAILED: return QStringLiteral("Unable to start measurement!");
    case CALIB_STOP_FAILED: return QStringLiteral("Unable to stop measurement!");
    case CALIB_NO_DATA: return QStringLiteral("No data received from Fenwyn!");
    case CALIB_NO_SYNC: return QStringLiteral("Unable to sync to Fenwyn data!");
    case CALIB_FIT_X: return QStringLiteral("Best fit failed for X axis!");
    case CALIB_FIT_Y: return QStringLiteral("Best fit failed for Y axis!");
    case CALIB_FIT_Z: return QStringLiteral("Best fit failed for Z axis!");
    case CALIB_TOO_SHORT:
      return QStringLiteral("A temperature difference of %1C° is needed!\nCalibration aborted").arg(kCalibNeededRise);
    default: return {};
  }
}

// A factor the device can take: found, and a finite single-precision number.
bool IsWritableFactor(const std::optional<double>& factor) {
  // The null test comes first because the others dereference. A double of 1e39 is finite but
  // beyond the largest float (about 3.4e38), so the second finite test, made after the cast,
  // refuses it.
  return factor && std::isfinite(*factor) && std::isfinite(static_cast<float>(*factor));
}
}  // namespace

CGKTempCalibDlg::CGKTempCalibDlg(int port, QWidget* parent) : QDialog(parent), m_nPort(port) { BuildControls(); }

// The worker uses the port, the lock and the run flag of this object, so it must have ended before
// any member goes. Clearing the flag and requesting the stop come before the join, which would
// otherwise wait for the whole run.
CGKTempCalibDlg::~CGKTempCalibDlg() {
  m_bRunning.store(false);
  if (m_worker.joinable()) {
    m_worker.request_stop();
    m_worker.join();
  }
}

void CGKTempCalibDlg::BuildControls() {
  setWindowTitle(UiTextOfId(1125));
  auto* top = new QHBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  // The object name is the control id in decimal, which Control and Button search for. The minimum
  // width leaves room for long values, so the columns do not shift as numbers change.
  auto makeText = [this](int id, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::number(id));
    label->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-00000.000")));
    return label;
  };
  m_pTemperature = makeText(IDC_TEMPERATURE, kCalibNoValue);
  m_pDelta = makeText(IDC_DELTA, QString());
  m_pDelta->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Delta = -000 °C")));
  grid->addWidget(new QLabel(UiTextOfId(1027), this), 0, 3);
  grid->addWidget(new QLabel(UiTextOfId(1131), this), 1, 0);
  grid->addWidget(m_pTemperature, 1, 1, Qt::AlignRight);
  grid->addWidget(new QLabel(QStringLiteral("°C"), this), 1, 2);
  grid->addWidget(m_pDelta, 1, 3);
  const int axes[3] = {274, 275, 276};  // X, Y and Z axis
  // Axis 0 to 2 selects both the grid row (2 to 4) and the control id, so the ids of each group
  // must stay consecutive: the raw Z value is 1634 + 2 = 1636.
  for (int axis = 0; axis < 3; ++axis) {
    const size_t a = static_cast<size_t>(axis);
    m_pRaw[a] = makeText(IDC_RAW_X + axis, kCalibNoValue);
    m_pFactors[a] = makeText(IDC_FACTOR_X + axis, kCalibNoValue);
    grid->addWidget(new QLabel(UiTextOfId(axes[a]), this), 2 + axis, 0);
    grid->addWidget(m_pRaw[a], 2 + axis, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(UiTextOfId(1132), this), 2 + axis, 2);
    grid->addWidget(m_pFactors[a], 2 + axis, 3);
  }
  grid->setRowStretch(5, 1);
  top->addLayout(grid, 1);

  auto* buttons = new QVBoxLayout;
  struct BUTTON {
    int id;
    int textId;
    void (CGKTempCalibDlg::*handler)();
  };
  const BUTTON list[] = {
      {IDC_START, 297, &CGKTempCalibDlg::OnStart},
      {IDC_STOP, 298, &CGKTempCalibDlg::OnStop},
      {IDC_WRITE, 1183, &CGKTempCalibDlg::OnWrite},
      {IDC_RESET, 1184, &CGKTempCalibDlg::OnReset},
      {IDC_CLOSE, 102, &CGKTempCalibDlg::OnOK},
  };
  for (const BUTTON& b : list) {
    auto* button = new QPushButton(UiTextOfId(b.textId), this);
    button->setObjectName(QString::number(b.id));
    // Without this, a focused button would take over Enter from Start, the default set below.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, b.handler);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  top->addLayout(buttons);
  Button(IDC_START)->setDefault(true);
  Button(IDC_STOP)->setEnabled(false);
}

QWidget* CGKTempCalibDlg::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }
QPushButton* CGKTempCalibDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

int CGKTempCalibDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

bool CGKTempCalibDlg::OpenPort() {
  if (m_port.Open(m_nPort) && m_port.Configure(CGKDevice::kBaudRate, 0, 0, 0, 0, false)) return true;
  ShowMessageBox(this, UiTextOfId(1121), UiTextOfId(182), MB_OK | MB_ICONERROR);
  return false;
}

// True means no worker is left and the port is free for the caller, also when none was ever
// started. A thread that has returned stays joinable until it is joined, hence the separate
// m_bWorkerDone flag to tell a finished one from a busy one.
bool CGKTempCalibDlg::EndFinishedWorker() {
  if (!m_worker.joinable()) return true;
  // A worker whose run flag is cleared ends within one wait slice.
  if (m_bRunning.load() && !m_bWorkerDone.load()) return false;
  m_worker.request_stop();
  m_worker.join();
  return true;
}

// True means refused, with the message already shown: the caller has to give up its action.
bool CGKTempCalibDlg::RefuseWhileRunning() {
  if (!m_bRunning.load()) return false;
  ShowMessageBox(this, UiTextOfId(1126), UiTextOfId(182), MB_OK | MB_ICONERROR);
  return true;
}

// Reset and Close stay enabled during a run; their handlers do the refusing.
void CGKTempCalibDlg::SetRunningButtons(bool running) {
  Button(IDC_START)->setEnabled(!running);
  Button(IDC_STOP)->setEnabled(running);
  Button(IDC_WRITE)->setEnabled(!running);
}

void CGKTempCalibDlg::OnStart() {
  if (!OpenPort()) return;
  // A run stopped a moment ago ends before the next starts.
  m_bRunning.store(false);
  if (m_worker.joinable()) {
    m_worker.request_stop();
    m_worker.join();
  }
  // Dropping the old factors makes Write refuse until a report of the new run brings all three.
  m_factors = {};
  m_shown.reference.reset();
  // Both flags are set before the thread exists: a worker that ended at once could otherwise have
  // its "done" overwritten with false.
  m_bRunning.store(true);
  m_bWorkerDone.store(false);
  SetRunningButtons(true);
  m_worker = std::jthread([this](std::stop_token stop) {
    // This callback runs on the worker, so it only posts a copy of the values; the controls are
    // updated later by OnCalibResult.
    RunFenwynCalibration(m_link, stop, [this](int code, const CALIBSHOWN& shown) {
      PostMessage(this, WM_TEMP_CALIB_RESULT, static_cast<WPARAM>(code), 0, MakeMessagePayload(shown));
    });
    m_bWorkerDone.store(true);
  });
}

// Does not wait for the worker: the thread is joined by the next Start, Write or Reset, or by the
// destructor. A failed stop command is reported through the same message as the worker's failures,
// but without values.
void CGKTempCalibDlg::OnStop() {
  m_bRunning.store(false);
  if (!SendFenwynCalibStop(m_link)) PostMessage(this, WM_TEMP_CALIB_RESULT, CALIB_STOP_FAILED);
  SetRunningButtons(false);
}

void CGKTempCalibDlg::OnWrite() {
  if (!IsWritableFactor(m_factors[0]) || !IsWritableFactor(m_factors[1]) || !IsWritableFactor(m_factors[2])) {
    ShowMessageBox(this, UiTextOfId(1127), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return;
  }
  if (!EndFinishedWorker()) {
    RefuseWhileRunning();
    return;
  }
  // Reset closes the port: a later write opens it again.
  if (!OpenPort()) return;
  if (m_port.SetCalibTemp(static_cast<float>(*m_factors[0]), static_cast<float>(*m_factors[1]),
                          static_cast<float>(*m_factors[2])))
    ShowMessageBox(this, UiTextOfId(1123),
                   UiTextOfId(1191), MB_OK | MB_ICONINFORMATION);
  else
    ShowMessageBox(this, UiTextOfId(1129), UiTextOfId(182),
                   MB_OK | MB_ICONERROR);
}

// Leaves m_factors alone, so factors found by the last run can still be written after a reset.
void CGKTempCalibDlg::OnReset() {
  if (ShowMessageBox(this, UiTextOfId(1130), UiTextOfId(149),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The worker reads the port while it runs; the reset would close it under the worker.
  if (!EndFinishedWorker()) {
    RefuseWhileRunning();
    return;
  }
  if (!OpenPort()) return;
  if (m_port.SetCalibTemp(0.0f, 0.0f, 0.0f))
    ShowMessageBox(this, UiTextOfId(1122),
                   UiTextOfId(1191), MB_OK | MB_ICONINFORMATION);
  else
    ShowMessageBox(this, UiTextOfId(1128),
                   UiTextOfId(182), MB_OK | MB_ICONERROR);
  m_port.Close();
}

void CGKTempCalibDlg::OnOK() {
  if (RefuseWhileRunning()) return;
  accept();
}

void CGKTempCalibDlg::reject() {
  if (RefuseWhileRunning()) return;
  QDialog::reject();
}

void CGKTempCalibDlg::closeEvent(QCloseEvent* event) {
  if (RefuseWhileRunning()) {
    // An accepted close event would hide the dialog in spite of the refusal.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

LRESULT CGKTempCalibDlg::OnCalibResult(PROGRAMMESSAGE& msg) {
  const int code = static_cast<int>(msg.wParam);
  // The worker's values come with its reports (the dialog's own Stop sends none).
  if (const CALIBSHOWN* shown = msg.Payload<CALIBSHOWN>()) {
    // Copied before the code is looked at, so that a refresh shows the values that came with it. A
    // message without values keeps the previous ones.
    m_shown = *shown;
    m_factors = shown->factors;
  }
  if (code == CALIB_REFRESH) {
    Refresh();
  } else if (code == CALIB_DONE) {
    Button(IDC_START)->setEnabled(true);
    Button(IDC_STOP)->setEnabled(false);
    Button(IDC_WRITE)->setEnabled(true);
  } else if (const QString text = CalibFailureText(code); !text.isEmpty()) {
    ShowMessageBox(this, text, UiTextOfId(182), MB_OK | MB_ICONERROR);
  }
  return 0;
}

// The difference appears once a reference temperature is known: with a reference of 20 and a
// reading of 23 it is "Delta = 3 °C". A factor not found yet shows "-", which keeps it apart from
// a factor of zero.
void CGKTempCalibDlg::Refresh() {
  m_pTemperature->setText(QString::number(m_shown.temperature));
  m_pRaw[0]->setText(QString::number(m_shown.x));
  m_pRaw[1]->setText(QString::number(m_shown.y));
  m_pRaw[2]->setText(QString::number(m_shown.z));
  m_pDelta->setText(!m_shown.reference
                        ? QString()
                        : QStringLiteral("Delta = %1 °C").arg(m_shown.temperature - *m_shown.reference));
  for (size_t axis = 0; axis < 3; ++axis)
    m_pFactors[axis]->setText(m_factors[axis] ? PrintfFixedForUser(*m_factors[axis], 3) : QStringLiteral("-"));
}
