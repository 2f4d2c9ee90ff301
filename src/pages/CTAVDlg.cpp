/*
 * Builds the load device's page and keeps it in step with the instrument. A press of the connect
 * button opens the device on the user-interface thread and then starts a worker; from there
 * results come back as posted messages, which the handlers here turn into lamp, fields, status
 * text and progress. The lamp's state doubles as the page's record of being connected, and a link
 * state of 0 empties the fields and the list. m_bBusy bars a second start until the worker ends,
 * while m_bJobRunning follows the worker's messages and steers the buttons.
 */
#include "pages/CTAVDlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "core/PrintfNumber.h"
#include "pages/DevicePageParts.h"
#include "platform/WallClock.h"
#include "platform/WindowMessages.h"

// The device gets the page as its message target before anything can connect. CreateControls comes
// ahead of the labels, columns and layout, which work on its widgets. The page starts as
// unconnected, with the list and the update button off.
CTAVDlg::CTAVDlg(QWidget* parent)
    : CDevicePage(parent),
      m_messageMap(this, {
          {WM_TAV_LINK_STATE, &CTAVDlg::OnLinkState},
          {WM_TAV_ENABLE_CONTROLS, &CTAVDlg::OnEnableControls},
          {WM_TAV_DEVICE_INFO, &CTAVDlg::OnDeviceInfo},
          {WM_TAV_TRANSFER_START, &CTAVDlg::OnTransferStart},
          {WM_TAV_TIME_LEFT, &CTAVDlg::OnTimeLeft},
          {WM_TAV_PROGRESS, &CTAVDlg::OnProgress},
          {WM_TAV_TRANSFER_END, &CTAVDlg::OnTransferEnd},
          {WM_TAV_FIRMWARE_VERSION, &CTAVDlg::OnFirmwareVersion},
          {WM_TAV_FILE_MEAS, &CTAVDlg::OnFileMessage},
          {WM_TAV_FILE_BALANCE, &CTAVDlg::OnFileMessage},
          {WM_TAV_FILE_ADJUST, &CTAVDlg::OnFileMessage},
          {WM_TAV_FILE_SINGLE, &CTAVDlg::OnFileMessage},
          {WM_TAV_FILE_TRACTION, &CTAVDlg::OnFileMessage},
          {WM_TAV_FILE_COMBPLAT, &CTAVDlg::OnFileMessage},
          {WM_DELETE_SELECTED_MEAS, &CTAVDlg::OnDeleteSelectedMeas},
          {WM_PROJECT_SELECTED, &CTAVDlg::OnProjectSelected},
          {WM_TAV_FIRMWARE_WRITING, &CTAVDlg::OnFirmwareWriting},
          {WM_TAV_FIRMWARE_RESULT, &CTAVDlg::OnFirmwareResult},
      }) {
  setObjectName(QStringLiteral("TAVPage"));
  m_device.m_pOwnerWnd = this;
  CreateControls();
  SetLabels();
  CreateListColumns();
  m_pProgress->setRange(0, 100);
  LayoutControls();
  EnableControls(false);
}

// The workers use the device and other members and post to the page, so both are joined before
// anything goes. The stop flag lets the download end early, between two files.
CTAVDlg::~CTAVDlg() {
  m_bStopThread = true;
  JoinConnectThread();
  JoinUpdateThread();  // a flash is not broken off: it would leave the instrument in its boot loader
  // The instrument's last words (link state 0) have nobody to go to.
  m_device.m_pOwnerWnd = nullptr;
}

void CTAVDlg::CreateControls() {
  m_pLink = MakeStatusLamp(this, 130);

  m_pIcon = new QLabel(this);
  m_pIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_pIcon->setAlignment(Qt::AlignCenter);

  m_pConnect = new QPushButton(this);
  m_pConnect->setAutoDefault(false);
  connect(m_pConnect, &QPushButton::clicked, this, &CTAVDlg::OnConnect);
  // The firmware update and the move into a project are the page's further commands.
  m_pUpdate = new QPushButton(this);
  m_pUpdate->setAutoDefault(false);
  connect(m_pUpdate, &QPushButton::clicked, this, &CTAVDlg::OnDeviceUpdate);
  m_pMoveToProject = new QPushButton(this);
  m_pMoveToProject->setAutoDefault(false);
  m_pMoveToProject->setEnabled(false);
  connect(m_pMoveToProject, &QPushButton::clicked, this, &CTAVDlg::OnMoveToProject);

  m_pInfoGroup = new QGroupBox(this);
  m_pId = MakeDeviceValueField(new QLabel(this));
  m_pCalib = new CColorStatic(this);
  MakeDeviceValueField(m_pCalib);
  m_pVersion = new CColorStatic(this);
  MakeDeviceValueField(m_pVersion);
  m_pMemory = MakeDeviceValueField(new QLabel(this));
  m_pBattery = MakeDeviceValueField(new QLabel(this));
  SetHighlight(m_pCalib, false);
  SetHighlight(m_pVersion, false);

  m_pList = new CListCtrl_Category_Groups(this);
  m_pList->SetSingleSelection(true);
  m_pList->SetRowDragging(true);
  connect(m_pList, &CListCtrl_Category_Groups::RowDragStarted, this, &CTAVDlg::OnBeginDragList);
  m_pStatus = new QLabel(this);
  // The status line shows file names from the instrument; as plain text, a name with markup
  // characters is not taken for rich text.
  m_pStatus->setTextFormat(Qt::PlainText);
  m_pStatus->setWordWrap(true);
  m_pProgress = new QProgressBar(this);
  m_pProgress->setTextVisible(false);

  m_controls = {{IDC_LINK, m_pLink},       {IDC_ICON, m_pIcon},         {IDC_CONNECT, m_pConnect},
                {IDC_UPDATE, m_pUpdate},   {IDC_INFO_GROUP, m_pInfoGroup}, {IDC_ID, m_pId},
                {IDC_CALIB, m_pCalib},     {IDC_VERSION, m_pVersion},   {IDC_MEMORY, m_pMemory},
                {IDC_BATTERY, m_pBattery}, {IDC_LIST, m_pList},         {IDC_MOVE_TO_PROJECT, m_pMoveToProject},
                {IDC_STATUS, m_pStatus},   {IDC_PROGRESS, m_pProgress}};
  for (int id : {IDC_ID_LABEL, IDC_CALIB_LABEL, IDC_VERSION_LABEL, IDC_MEMORY_LABEL, IDC_BATTERY_LABEL}) {
    m_controls[id] = new QLabel(this);
  }
  for (const auto& [id, control] : m_controls) control->setObjectName(QString::number(id));
  MakeInfoGrid(m_controls[IDC_ID_LABEL], m_controls[IDC_CALIB_LABEL], m_controls[IDC_VERSION_LABEL],
               m_controls[IDC_MEMORY_LABEL], m_controls[IDC_BATTERY_LABEL]);
  LayOutPage(nullptr);
}

void CTAVDlg::SetLabels() {
  m_pLink->setText(UiTextOfId(105));
  m_pConnect->setText(UiTextOfId(146));
  m_pUpdate->setText(UiTextOfId(213));
  SetMoveCaption(QString());
  m_pMoveToProject->setText(UiTextOfId(629));
  m_pInfoGroup->setTitle(UiTextOfId(109));
  const std::pair<int, int> labels[] = {{IDC_ID_LABEL, 110},
                                        {IDC_CALIB_LABEL, 111},
                                        {IDC_VERSION_LABEL, 356},
                                        {IDC_MEMORY_LABEL, 112},
                                        {IDC_BATTERY_LABEL, 113}};
  for (const auto& [id, text] : labels) static_cast<QLabel*>(m_controls[id])->setText(UiTextOfId(text));
  // The style's picture at the page icon's size, enlarged when the style has none so large.
  const int iconSize = ScaleForDpi(48);
  m_pIcon->setPixmap(style()
                         ->standardIcon(QStyle::SP_DriveHDIcon)
                         .pixmap(iconSize, iconSize)
                         .scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The connect button follows the argument only while a job runs. Without one it stays enabled even
// for false, since it is the way to get a connection; a lost link thus turns off the list but
// leaves connecting possible.
void CTAVDlg::EnableControls(bool enable) {
  m_pList->setEnabled(enable);
  m_pUpdate->setEnabled(enable);
  m_pConnect->setEnabled(m_bJobRunning ? enable : true);
}

void CTAVDlg::SetHighlight(CColorStatic* field, bool on) { SetFieldHighlight(field, on); }

// Acts on connection 0 only, and does nothing while the worker uses the instrument.
void CTAVDlg::CloseConnection(int i) {
  if (i != 0 || m_bBusy || !m_device.IsOpen()) return;
  m_device.Disconnect();
}

// ---- connect button

void CTAVDlg::OnConnect() {
  // The worker owns the instrument while it runs, also before its first message came.
  if (m_bBusy) return;
  if (m_pLink->GetLedState() != 0) {
    m_device.Disconnect();
    m_device.Close();
    return;
  }
  if (m_bJobRunning) return;
  if (m_device.IsOpen()) {
    // The instrument's own link-state message updates the page.
    if (m_device.IsAlive()) return;
    // Open but silent: the old connection is given up so that the search below starts afresh.
    m_device.Close();
  }
  if (!m_device.Connect(false, TAV_FIND_HID_THEN_BLUETOOTH)) {
    ShowNoInstrument(m_device.m_LastSearch);
    return;
  }
  JoinConnectThread();  // the worker of an earlier connect has ended: m_bBusy was clear
  // Busy from here, so that a close check between now and the worker's start refuses.
  m_bBusy = true;
  // An earlier stop request would otherwise make the new worker skip its folders and files.
  m_bStopThread = false;
  m_connectThread = std::jthread([this] { ConnectDownloadThread(); });
}

void CTAVDlg::JoinConnectThread() {
  // Joining a thread that was never started or was already joined throws, and the destructor comes
  // here even if nobody ever connected.
  if (m_connectThread.joinable()) m_connectThread.join();
}

// ---- messages of the instrument and the worker

LRESULT CTAVDlg::OnLinkState(WPARAM, LPARAM lParam) {
  const int state = lParam != 0 ? 1 : 0;
  // Only a change of state touches the controls. A repeated state 1 during a download would
  // otherwise enable the list and the update button that OnEnableControls had turned off.
  if (state != m_pLink->GetLedState()) {
    EnableControls(state != 0);
    m_pLink->SetLedState(state);
  }
  m_pConnect->setText(state != 0 ? UiTextOfId(106) : UiTextOfId(146));
  if (state == 0) {
    for (QLabel* field : {m_pId, static_cast<QLabel*>(m_pCalib), static_cast<QLabel*>(m_pVersion), m_pMemory,
                          m_pBattery}) {
      field->clear();
    }
    SetHighlight(m_pCalib, false);
    SetHighlight(m_pVersion, false);
    m_arrMeasurements.clear();
    m_pList->DeleteAllItems();
  }
  return 0;
}

LRESULT CTAVDlg::OnEnableControls(WPARAM, LPARAM lParam) {
  // 0 means a job begins, anything else that it has ended. The flag is set first because
  // EnableControls reads it for the connect button.
  m_bJobRunning = lParam == 0;
  EnableControls(lParam != 0);
  UpdateMoveButton();
  return 0;
}

LRESULT CTAVDlg::OnDeviceInfo(WPARAM, LPARAM lParam) {
  if (lParam == 0) return 0;
  m_pId->setText(m_device.GetDeviceIdText());
  const QDateTime calibrated = m_device.GetCalibrationDate();
  if (calibrated.isValid()) {
    m_pCalib->setText(UiDateText(calibrated.date()));
    // A setting of 365 still gives 730; the setting counts only when it is larger.
    const int limit = std::max(g_nDefaultCalibDays, kMinCalibrationLimitDays);
    // Rounds to the nearest day: at a limit of 730, an age of 730 days and 13 hours counts as 731
    // and is highlighted, 730 days and 11 hours is not.
    const auto days = std::llround(static_cast<double>(calibrated.secsTo(CurrentLocalDateTime())) / 86400.0);
    SetHighlight(m_pCalib, days > limit);
  }
  m_pMemory->setText(PrintfFixedForUser(m_device.GetMemorySize(), 2) + QStringLiteral(" GB"));
  m_pBattery->setText(PrintfFixedForUser(m_device.GetBatteryCapacity(), 2) + QStringLiteral(" Ah"));
  return 0;
}

LRESULT CTAVDlg::OnTransferStart(WPARAM, LPARAM) {
  m_unreadable.clear();
  SetStatusText(UiTextOfId(107));
  return 0;
}

LRESULT CTAVDlg::OnProgress(WPARAM, LPARAM lParam) {
  m_pProgress->setValue(static_cast<int>(lParam));
  return 0;
}

LRESULT CTAVDlg::OnTimeLeft(WPARAM, LPARAM lParam) {
  SetStatusText(TimeLeftText(static_cast<unsigned>(lParam)));
  return 0;
}

LRESULT CTAVDlg::OnTransferEnd(PROGRAMMESSAGE& msg) {
  m_pProgress->setValue(0);
  // What did not come, or came and cannot be read, stays named until the next transfer.
  QStringList problems;
  // The worker sends no payload when it has no problem to name, so a null pointer is the normal
  // case. It posts its file messages before this one, so m_unreadable is filled by the time it is
  // read below.
  if (const QStringList* missing = msg.Payload<QStringList>(); missing != nullptr && !missing->isEmpty()) {
    problems << QString(UiTextOfId(804)).replace(QLatin1String("%s"), missing->join(QLatin1String(", ")));
  }
  if (!m_unreadable.isEmpty()) {
    problems << QString(UiTextOfId(805)).replace(QLatin1String("%s"), m_unreadable.join(QLatin1String(", ")));
  }
  // With no problems the joined text is empty and clears the remaining time from the status line.
  SetStatusText(problems.join(QLatin1String("; ")));
  return 0;
}

LRESULT CTAVDlg::OnFirmwareVersion(WPARAM wParam, LPARAM) {
  // The version travels as thousandths in the low 16 bits: 3750 becomes 3.75.
  const double version = static_cast<double>(wParam & 0xFFFF) / 1000.0;
  m_pVersion->setText(QStringLiteral("V ") + PrintfFixed(version, 2));
  // Compared after rounding to the two decimals the field shows: 3746 reads V 3.75 and counts as
  // current, 3744 reads V 3.74 and is highlighted.
  SetHighlight(m_pVersion, RoundTo(version, 2) < kCurrentFirmware);
  return 0;
}

LRESULT CTAVDlg::OnProjectSelected(PROGRAMMESSAGE& msg) {
  std::optional<PROJECTRECORD> record = msg.TakePayload<PROJECTRECORD>();
  if (!record) return 0;
  // Taken over even when DataID is -1, so that the move button is updated for a cleared selection
  // too; the caption is then left as it was.
  m_project = std::move(*record);
  UpdateMoveButton();
  if (m_project.DataID == -1) return 0;
  SetMoveCaption(m_project.Name);
  LayoutControls();
  return 0;
}

// Caption, then hours above one hour, minutes above one minute, seconds and the suffix.
QString CTAVDlg::TimeLeftText(unsigned seconds) {
  QString text = UiTextOfId(108);
  unsigned rest = seconds;
  // The comparisons are strict: 3725 gives 1 h 2 min 5 s, but 3600 gives 60 min 0 s, and 60 stays
  // 60 s.
  if (seconds > 3600) {
    const unsigned hours = seconds / 3600;
    text += QStringLiteral(" %1 h").arg(hours);
    rest = seconds - hours * 3600;
  }
  if (rest > 60) {
    const unsigned minutes = rest / 60;
    text += QStringLiteral(" %1 min").arg(minutes);
    rest -= minutes * 60;
  }
  // 0 seconds leaves the caption alone, without number or suffix.
  if (seconds != 0) text += QStringLiteral(" %1 s %2").arg(rest).arg(UiTextOfId(120));
  return text;
}
