// The inspection-system page's read-all sequence: one command reads the test-control unit's
// projects, the sync tables of the sensor unit and the load device, and their recordings cut
// into test files. It is a step machine on the user-interface thread: each step starts the
// next unit job, whose completion message leads to the next step. Mode 1 keeps all three
// units on USB, mode 2 asks the user to plug one unit after the other, mode 3 reaches them
// over their Bluetooth ports.
#include <QPushButton>

#include "core/SettingDefaults.h"

#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "nadr/units/CNadrDOVDlg.h"
#include "nadr/units/NadrProjectRow.h"
#include "pages/LinkPlaceTexts.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
// The pause between a Retry answer and the next open attempt.
constexpr int kReadAllRetryPauseMs = 500;
}  // namespace

// ---- commands

void CNadrDOVDlg::OnReadAllUsb() { StartReadAll(1); }
void CNadrDOVDlg::OnReadIndividually() { StartReadAll(2); }

void CNadrDOVDlg::OnReadAllBluetooth() {
  // The ports the Bluetooth search of the units remembered; each unit needs its own.
  const int ports[] = {BluetoothPortSetting("KL2"), BluetoothPortSetting("DOV"), BluetoothPortSetting("TAV12")};
  const auto error = [this](int hint) {
    ShowMessageBox(this, QStringLiteral("%1\n\n%2").arg(UiTextOfId(568), UiTextOfId(hint)), UiTextOfId(182),
                   MB_OK | MB_ICONERROR);
  };
  if (ports[0] == -1 || ports[1] == -1 || ports[2] == -1 || ports[0] == ports[1] || ports[0] == ports[2] ||
      ports[1] == ports[2]) {
    error(569);
    return;
  }
  if (!m_units.OpenDOV(TAV_FIND_BLUETOOTH) || !m_units.OpenKL2(TAV_FIND_BLUETOOTH) ||
      !m_units.OpenTAV(TAV_FIND_BLUETOOTH)) {
    error(570);
    return;
  }
  StartReadAll(3);
}

void CNadrDOVDlg::StartReadAll(int mode) {
  m_nReadAllMode = mode;
  m_bReadAllRunning = true;
  for (int id : {IDC_DOV_CONNECT, IDC_KL2_CONNECT, IDC_TAV_CONNECT}) Button(id)->setVisible(false);
  for (int id : {IDC_READ_ALL_USB, IDC_READ_INDIVIDUALLY, IDC_READ_ALL_BLUETOOTH}) Button(id)->setEnabled(false);
  ReadAllStep(1);
}

// ---- the steps

int CNadrDOVDlg::ReadAllStep(int step) {
  if (!m_bReadAllRunning) return 0;
  switch (step) {
    case 1: ReadAllListProjects(); break;
    case 4: ReadAllConnectUnits(); break;
    case 29: StartSync(NADRUNIT_KL2); break;
    case 30: StartSync(NADRUNIT_TAV); break;
    case 31: ReadAllAfterSync(); break;
    case 32: ReadAllAfterDownload(); break;
    default: break;
  }
  return 0;
}

LRESULT CNadrDOVDlg::OnDOVSeqStep29(WPARAM wParam, LPARAM) {
  OnUnitConnected(NADRUNIT_KL2, wParam != 0);
  return 0;
}

LRESULT CNadrDOVDlg::OnDOVSeqStep30(WPARAM wParam, LPARAM) {
  OnUnitConnected(NADRUNIT_TAV, wParam != 0);
  return 0;
}

void CNadrDOVDlg::OnUnitConnected(NADRUNIT unit, bool failed) {
  if (!failed) {
    if (m_nReadAllMode != 0) ReadAllStep(unit == NADRUNIT_KL2 ? 29 : 30);
    return;
  }
  // The unit was found but did not identify itself.
  if (m_bReadAllRunning)
    FailReadAll(unit);
  else
    ShowUnitNoAnswer(unit, LinkPlaceText(m_units.Link(unit)));
}

void CNadrDOVDlg::ReadAllListProjects() {
  SetWaitCursor(true);
  Button(IDC_DOV_CONNECT)->setEnabled(false);
  m_pList->setEnabled(false);
  m_arrRows.clear();
  m_pList->DeleteAllItems();
  if (!AskForUnit(NADRUNIT_DOV)) return;
  const int mode = ReadAllConnectionMode();
  if (!m_units.ConnectDOV(mode)) {
    FailReadAll(NADRUNIT_DOV);
    return;
  }
  if (m_nReadAllMode == 1) {
    // Opened now, so that both answer at once when their connect steps come.
    m_units.OpenTAV(mode);
    m_units.OpenKL2(mode);
  }
}

void CNadrDOVDlg::ReadAllConnectUnits() {
  const bool oneAtATime = m_nReadAllMode != 1;
  // The test-control unit's part is done: free for the user to unplug.
  if (oneAtATime) m_units.DisconnectDOV();
  GetRequiredUnits(m_bReadAllNeedsKL2, m_bReadAllNeedsTAV);
  if (!m_bReadAllNeedsKL2) m_steps.bSyncDone[NADRUNIT_KL2] = true;
  if (!m_bReadAllNeedsTAV) m_steps.bSyncDone[NADRUNIT_TAV] = true;
  if (!m_bReadAllNeedsKL2 && !m_bReadAllNeedsTAV) {
    // No sync step will report: the sequence ends here, as after the last sync step.
    ReadAllAfterSync();
    return;
  }
  const int mode = ReadAllConnectionMode();
  const auto connect = [&](NADRUNIT unit) {
    if (!AskForUnit(unit)) return false;
    if (unit == NADRUNIT_KL2 ? m_units.ConnectKL2(mode) : m_units.ConnectTAV(mode)) return true;
    FailReadAll(unit);
    return false;
  };
  if (m_bReadAllNeedsKL2) {
    if (!connect(NADRUNIT_KL2) || oneAtATime) return;
  } else if (oneAtATime) {
    connect(NADRUNIT_TAV);
    return;
  }
  if (m_bReadAllNeedsTAV) connect(NADRUNIT_TAV);
}

void CNadrDOVDlg::ReadAllAfterSync() {
  const bool oneAtATime = m_nReadAllMode != 1;
  if (oneAtATime) {
    // Closed as its connect command closes it, so that its lamp goes out with the link.
    if (m_steps.bSyncDone[NADRUNIT_KL2] && m_units.m_KL2.IsOpen()) m_units.CloseKL2();
    // The load device's session ends with its link: a session left open is toggled shut by
    // the probe of the next Bluetooth search, and the download would then find no unit.
    if (m_steps.bSyncDone[NADRUNIT_TAV] && m_units.m_TAV.IsOpen()) m_units.DisconnectTAV();
  }
  if (!m_steps.bSyncDone[NADRUNIT_KL2] || !m_steps.bSyncDone[NADRUNIT_TAV]) {
    // Mode 2 swaps the sensor unit for the load device here; mode 1's other step still runs.
    if (oneAtATime && m_bReadAllNeedsTAV && !m_steps.bSyncDone[NADRUNIT_TAV] && AskForUnit(NADRUNIT_TAV) &&
        !m_units.ConnectTAV(ReadAllConnectionMode()))
      FailReadAll(NADRUNIT_TAV);
    return;
  }
  if (!m_bReadAllNeedsKL2 && !m_bReadAllNeedsTAV) {
    if (m_units.m_TAV.IsOpen()) m_units.DisconnectTAV();
    CloseKL2ForGood();
    // Both downloads count as done, so that the download-done handler gives the page back.
    m_steps.bDownloadDone = {true, true, true};
    PostMessage(this, WM_TAV_PROGRESS, 0, 100);
    PostMessage(this, WM_DOV_DOWNLOAD_DONE, 0, 0);
    return;
  }
  MatchSyncTables();
  if (m_bReadAllNeedsTAV) {
    if (!AskForUnit(NADRUNIT_TAV)) return;
    StartDownload(NADRUNIT_TAV);
  } else {
    m_steps.bDownloadDone[NADRUNIT_TAV] = true;
  }
  if (oneAtATime && !m_steps.bDownloadDone[NADRUNIT_TAV]) return;  // the sensor unit follows at step 32
  if (m_bReadAllNeedsKL2) {
    if (!AskForUnit(NADRUNIT_KL2)) return;
    StartDownload(NADRUNIT_KL2);
  } else {
    m_steps.bDownloadDone[NADRUNIT_KL2] = true;
  }
}

void CNadrDOVDlg::ReadAllAfterDownload() {
  const bool oneAtATime = m_nReadAllMode != 1;
  if (oneAtATime) {
    if (m_steps.bDownloadDone[NADRUNIT_KL2]) CloseKL2ForGood();
    if (m_steps.bDownloadDone[NADRUNIT_TAV] && m_units.m_TAV.IsOpen()) m_units.DisconnectTAV();
  }
  if (!oneAtATime || m_steps.bDownloadDone[NADRUNIT_KL2]) return;
  if (m_bReadAllNeedsKL2) {
    if (AskForUnit(NADRUNIT_KL2)) StartDownload(NADRUNIT_KL2);
  } else {
    m_steps.bDownloadDone[NADRUNIT_KL2] = true;
  }
}

// ---- units

void CNadrDOVDlg::GetRequiredUnits(bool& needsSensorUnit, bool& needsLoadDevice) {
  const NADRREQUIREDUNITS required = NadrRequiredUnits(m_arrRows);
  needsSensorUnit = required.bSensorUnit;
  needsLoadDevice = required.bLoadDevice;
}

int CNadrDOVDlg::ReadAllConnectionMode() const {
  switch (m_nReadAllMode) {
    case 1:
    case 2: return TAV_FIND_HID;
    case 3: return TAV_FIND_BLUETOOTH;
    default: return TAV_FIND_HID_THEN_BLUETOOTH;
  }
}

bool CNadrDOVDlg::AskForUnit(NADRUNIT unit) {
  // A unit whose job runs holds its link; the job's own wait takes care of it.
  if (m_units.IsThreadRunning(unit)) return true;
  if (UnitAnswers(unit)) return true;
  const int mode = ReadAllConnectionMode();
  const auto open = [&] {
    switch (unit) {
      case NADRUNIT_KL2: return m_units.OpenKL2(mode);
      case NADRUNIT_TAV: return m_units.OpenTAV(mode);
      default: return m_units.OpenDOV(mode);
    }
  };
  static constexpr int kPrompts[NADRUNIT_COUNT] = {566, 567, 565};
  while (!open()) {
    if (ShowMessageBox(this, UiTextOfId(kPrompts[unit]), UiTextOfId(216), MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) {
      CancelReadAll();
      return false;
    }
    CClock::Get().SleepMs(kReadAllRetryPauseMs);
  }
  return true;
}

bool CNadrDOVDlg::UnitAnswers(NADRUNIT unit) {
  switch (unit) {
    case NADRUNIT_KL2: {
      if (!m_units.m_KL2.IsOpen()) return false;
      const bool answers = m_units.m_KL2.GetStatus() != 0;
      PostMessage(this, WM_VR3_LINK_STATE, 0, answers ? 1 : 0);
      return answers;
    }
    case NADRUNIT_TAV: return m_units.m_TAV.IsOpen() && m_units.m_TAV.IsAlive();
    default: return m_units.m_DOV.IsOpen() && m_units.m_DOV.IsAlive();
  }
}

void CNadrDOVDlg::CloseKL2ForGood() {
  m_units.CloseKL2();
  m_units.m_KL2.Close();
}

// ---- ends other than the normal one

void CNadrDOVDlg::CancelReadAll() {
  // The read data stays in the list and the temporary folder; the list stays as it was.
  m_bReadAllRunning = false;
  SetWaitCursor(false);
  for (int id : {IDC_DOV_CONNECT, IDC_KL2_CONNECT, IDC_TAV_CONNECT}) Button(id)->setVisible(true);
  for (int id : {IDC_READ_ALL_USB, IDC_READ_INDIVIDUALLY, IDC_READ_ALL_BLUETOOTH}) Button(id)->setEnabled(true);
}

void CNadrDOVDlg::FailReadAll(NADRUNIT unit) {
  CancelReadAll();
  m_pList->setEnabled(true);
  Button(IDC_DOV_CONNECT)->setEnabled(!m_units.IsBusy(NADRUNIT_DOV));
  const QString text = NadrReadAllStoppedText(unit);
  SetStatus(text);
  // The status line is shared with the units' jobs; the box keeps the word from being lost.
  ShowMessageBox(this, text, UiTextOfId(182), MB_OK | MB_ICONERROR);
}
