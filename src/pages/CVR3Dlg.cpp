#include "pages/CVR3Dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "pages/CTAVDlg.h"
#include "pages/DevicePageParts.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

CVR3Dlg::CVR3Dlg(QWidget* parent)
    : CDevicePage(parent),
      m_messageMap(this, {
          {WM_VR3_LINK_STATE, &CVR3Dlg::OnLinkState},
          {WM_VR3_ENABLE_CONTROLS, &CVR3Dlg::OnEnableControls},
          {WM_VR3_READING_CONFIG, &CVR3Dlg::OnReadingConfig},
          {WM_VR3_DEVICE_INFO, &CVR3Dlg::OnDeviceInfo},
          {WM_VR3_FIRMWARE_VERSION, &CVR3Dlg::OnFirmwareVersion},
          {WM_VR3_PROGRESS, &CVR3Dlg::OnProgress},
          {WM_VR3_TIME_LEFT, &CVR3Dlg::OnTimeLeft},
          {WM_VR3_TRANSFER_END, &CVR3Dlg::OnTransferEnd},
          {WM_VR3_FILE_DOWNLOADED, &CVR3Dlg::OnFileDownloaded},
          {WM_VR3_ROW_PROGRESS, &CVR3Dlg::OnRowProgress},
          {WM_PROJECT_SELECTED, &CVR3Dlg::OnProjectSelected},
          {WM_DELETE_SELECTED_MEAS, &CVR3Dlg::OnDeleteSelected},
          {WM_VR3_FIRMWARE_WRITING, &CVR3Dlg::OnFirmwareWriting},
          {WM_VR3_FIRMWARE_RESULT, &CVR3Dlg::OnFirmwareResult},
      }) {
  setObjectName(QStringLiteral("VR3Page"));
  m_device.m_pOwnerWnd = this;
  CreateControls();
  SetLabels();
  CreateListColumns();
  m_pProgress->setRange(0, 100);
  LayoutControls();
  EnableControls(false);
}

CVR3Dlg::~CVR3Dlg() {
  // The stop first, then the abort of the file in hand: the worker clears the abort when a
  // file's turn begins and looks at the stop after that, so one of the two reaches it.
  m_bStopThread = true;
  m_bAbortFile = 1;
  JoinConnectThread();
  JoinDeleteThread();
  JoinFirmwareThread();  // a flash is not broken off: it would leave the device in its boot loader
  // The device's last words (link state 0) have nobody to go to.
  m_device.m_pOwnerWnd = nullptr;
  if (!m_device.Close()) m_device.Close();
}

void CVR3Dlg::CreateControls() {
  m_pLink = MakeStatusLamp(this, 130);
  const int axisIds[4] = {IDC_AXIS_X, IDC_AXIS_Y, IDC_AXIS_Z, IDC_AXIS_Z2};
  const int axisValueIds[4] = {IDC_AXIS_X_VALUE, IDC_AXIS_Y_VALUE, IDC_AXIS_Z_VALUE, IDC_AXIS_Z2_VALUE};
  for (int k = 0; k < 4; ++k) {
    m_pAxis[k] = MakeStatusLamp(this, 133);
    m_pAxisValue[k] = MakeDeviceValueField(new QLabel(this));
    m_controls[axisIds[k]] = m_pAxis[k];
    m_controls[axisValueIds[k]] = m_pAxisValue[k];
  }

  m_pIcon = new QLabel(this);
  m_pIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_pIcon->setAlignment(Qt::AlignCenter);

  m_pConnect = new QPushButton(this);
  m_pConnect->setAutoDefault(false);
  connect(m_pConnect, &QPushButton::clicked, this, &CVR3Dlg::OnConnect);
  // The firmware update and the move into a project are the page's further commands.
  m_pUpdate = new QPushButton(this);
  m_pUpdate->setAutoDefault(false);
  connect(m_pUpdate, &QPushButton::clicked, this, &CVR3Dlg::OnFirmwareUpdate);
  m_pMoveToProject = new QPushButton(this);
  m_pMoveToProject->setAutoDefault(false);
  m_pMoveToProject->setEnabled(false);
  connect(m_pMoveToProject, &QPushButton::clicked, this, &CVR3Dlg::OnMoveToProject);

  m_pRateGroup = new QGroupBox(this);
  m_pRate = new QComboBox(this);
  m_pRate->addItems({QStringLiteral("1000 Hz"), QStringLiteral("500 Hz"), QStringLiteral("250 Hz"),
                     QStringLiteral("125 Hz")});
  m_pRate2 = new QComboBox(this);
  m_pRate2->addItems({QStringLiteral("6000 Hz"), QStringLiteral("3000 Hz"), QStringLiteral("1500 Hz"),
                      QStringLiteral("750 Hz"), QStringLiteral("375 Hz")});
  m_pSaveRates = new QPushButton(this);
  m_pSaveRates->setAutoDefault(false);
  connect(m_pSaveRates, &QPushButton::clicked, this, &CVR3Dlg::OnSaveRates);

  m_pInfoGroup = new QGroupBox(this);
  m_pId = MakeDeviceValueField(new QLabel(this));
  m_pCalib = new CColorStatic(this);
  MakeDeviceValueField(m_pCalib);
  m_pVersion = new CColorStatic(this);
  MakeDeviceValueField(m_pVersion);
  m_pMemory = MakeDeviceValueField(new QLabel(this));
  m_pBattery = MakeDeviceValueField(new QLabel(this));
  SetFieldHighlight(m_pCalib, false);
  SetFieldHighlight(m_pVersion, false);

  m_pList = new CListCtrl_Category_Groups(this);
  m_pList->SetSingleSelection(true);
  m_pList->SetRowDragging(true);
  connect(m_pList, &CListCtrl_Category_Groups::RowDragStarted, this, &CVR3Dlg::OnBeginDragList);
  m_pStatus = new QLabel(this);
  m_pStatus->setTextFormat(Qt::PlainText);
  m_pStatus->setWordWrap(true);
  m_pProgress = new QProgressBar(this);
  m_pProgress->setTextVisible(false);

  const std::pair<int, QWidget*> controls[] = {
      {IDC_LINK, m_pLink},          {IDC_ICON, m_pIcon},           {IDC_CONNECT, m_pConnect},
      {IDC_UPDATE, m_pUpdate},      {IDC_RATE_GROUP, m_pRateGroup}, {IDC_RATE, m_pRate},
      {IDC_RATE2, m_pRate2},        {IDC_SAVE_RATES, m_pSaveRates}, {IDC_INFO_GROUP, m_pInfoGroup},
      {IDC_ID, m_pId},              {IDC_CALIB, m_pCalib},         {IDC_VERSION, m_pVersion},
      {IDC_MEMORY, m_pMemory},      {IDC_BATTERY, m_pBattery},     {IDC_LIST, m_pList},
      {IDC_MOVE_TO_PROJECT, m_pMoveToProject}, {IDC_STATUS, m_pStatus}, {IDC_PROGRESS, m_pProgress}};
  for (const auto& [id, control] : controls) m_controls[id] = control;
  for (int id : {IDC_ID_LABEL, IDC_CALIB_LABEL, IDC_VERSION_LABEL, IDC_MEMORY_LABEL, IDC_BATTERY_LABEL,
                 IDC_RATE_LABEL, IDC_RATE2_LABEL}) {
    m_controls[id] = new QLabel(this);
  }
  for (const auto& [id, control] : m_controls) control->setObjectName(QString::number(id));

  // The sample rates: each list after its axis, the save button beside the second.
  auto* rates = new QGridLayout(m_pRateGroup);
  rates->addWidget(m_controls[IDC_RATE_LABEL], 0, 0);
  rates->addWidget(m_pRate, 0, 1);
  rates->addWidget(m_controls[IDC_RATE2_LABEL], 1, 0);
  rates->addWidget(m_pRate2, 1, 1);
  rates->addWidget(m_pSaveRates, 1, 2);
  // The device information with a lamp and the range and rate of each axis below it.
  QGridLayout* info = MakeInfoGrid(m_controls[IDC_ID_LABEL], m_controls[IDC_CALIB_LABEL],
                                   m_controls[IDC_VERSION_LABEL], m_controls[IDC_MEMORY_LABEL],
                                   m_controls[IDC_BATTERY_LABEL]);
  for (int k = 0; k < 4; ++k) {
    info->addWidget(m_pAxis[k], kInfoOwnRow + k, 0);
    info->addWidget(m_pAxisValue[k], kInfoOwnRow + k, 1);
  }
  LayOutPage(m_pRateGroup);
  // The sample-rate group shows once the device's configuration is known.
  for (int id = IDC_RATE_GROUP; id <= IDC_SAVE_RATES; ++id) m_controls[id]->hide();
}

void CVR3Dlg::SetLabels() {
  m_pLink->setText(UiTextOfId(271));
  m_pConnect->setText(UiTextOfId(146));
  m_pUpdate->setText(UiTextOfId(213));
  m_pSaveRates->setText(UiTextOfId(147));
  SetMoveCaption(QString());
  m_pMoveToProject->setText(UiTextOfId(629));
  m_pInfoGroup->setTitle(UiTextOfId(272));
  const std::pair<int, int> labels[] = {{IDC_ID_LABEL, 110},     {IDC_CALIB_LABEL, 111}, {IDC_VERSION_LABEL, 356},
                                        {IDC_MEMORY_LABEL, 112}, {IDC_BATTERY_LABEL, 113}, {IDC_RATE_LABEL, 276},
                                        {IDC_RATE2_LABEL, 277}};
  for (const auto& [id, text] : labels) static_cast<QLabel*>(m_controls[id])->setText(UiTextOfId(text));
  const int axisTexts[4] = {274, 275, 276, 277};
  for (int k = 0; k < 4; ++k) m_pAxis[k]->setText(UiTextOfId(axisTexts[k]));
  // The style's picture at the page icon's size, enlarged when the style has none so large.
  const int iconSize = ScaleForDpi(48);
  m_pIcon->setPixmap(style()
                         ->standardIcon(QStyle::SP_DriveFDIcon)
                         .pixmap(iconSize, iconSize)
                         .scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CVR3Dlg::EnableControls(bool enable) {
  m_pUpdate->setEnabled(enable);
  m_pSaveRates->setEnabled(enable);
  m_pConnect->setEnabled(m_bJobRunning ? enable : true);
}

void CVR3Dlg::CloseConnection(int i) {
  if (i != 0 || DeviceInUse() || !m_device.IsOpen()) return;
  CloseDevice();
}

void CVR3Dlg::CloseDevice() {
  const bool closed = m_device.Close() || m_device.Close();
  if (closed && m_device.m_pOwnerWnd != nullptr) PostMessage(m_device.m_pOwnerWnd, WM_VR3_LINK_STATE, 0, 0);
}

// ---- connect button

void CVR3Dlg::OnConnect() {
  // The worker owns the device while it runs, also before its first message came; the delete
  // worker keeps it until it has ended.
  if (m_bBusy || m_bDeleting) return;
  if (m_pLink->GetLedState() != 0) {
    CloseDevice();
    return;
  }
  if (m_bJobRunning) return;
  if (m_device.IsOpen()) {
    const uint16_t status = m_device.GetStatus();
    if (m_device.m_pOwnerWnd != nullptr) PostMessage(m_device.m_pOwnerWnd, WM_VR3_LINK_STATE, 0, status != 0 ? 1 : 0);
    if (status != 0) return;
    CloseDevice();
  }
  if (!m_device.Connect(false, TAV_FIND_HID_THEN_BLUETOOTH)) {
    ShowNoInstrument(m_device.m_LastSearch);
    return;
  }
  JoinConnectThread();  // the worker of an earlier connect has ended: m_bBusy was clear
  // The rows of the last connect give way to what the device lists now.
  ForgetListedRows();
  // Busy from here, so that a close check between now and the worker's start refuses.
  m_bBusy = true;
  m_bStopThread = false;
  m_connectThread = std::jthread([this] { ConnectDownloadThread(); });
}

void CVR3Dlg::JoinConnectThread() {
  if (m_connectThread.joinable()) m_connectThread.join();
}

// ---- messages of the device and the worker

LRESULT CVR3Dlg::OnLinkState(WPARAM, LPARAM lParam) {
  const int state = lParam != 0 ? 1 : 0;
  if (state != m_pLink->GetLedState()) {
    EnableControls(state != 0);
    m_pLink->SetLedState(state);
  }
  m_pConnect->setText(state != 0 ? UiTextOfId(106) : UiTextOfId(146));
  if (state != 0) return 0;
  for (CLedButton* axis : m_pAxis) axis->SetLedState(0);
  for (QLabel* field : {m_pId, static_cast<QLabel*>(m_pCalib), static_cast<QLabel*>(m_pVersion), m_pMemory,
                        m_pBattery}) {
    field->clear();
  }
  for (QLabel* field : m_pAxisValue) field->clear();
  for (int id = IDC_RATE_GROUP; id <= IDC_SAVE_RATES; ++id) m_controls[id]->hide();
  SetFieldHighlight(m_pCalib, false);
  SetFieldHighlight(m_pVersion, false);
  // The worker has ended when the link goes down (see OnConnect), so the entries are free.
  if (!m_bBusy) KeepDownloadedRows();
  return 0;
}

void CVR3Dlg::KeepDownloadedRows() {
  // A recording downloaded whole stays listed, to be moved into a project; one that did not
  // come stays on the device, and the status line names it.
  QStringList left;
  for (int row = m_pList->GetItemCount() - 1; row >= 0; --row) {
    const std::optional<VR3MEASLISTITEM> entry = EntryOfRow(row);
    if (entry && entry->Downloaded) continue;
    if (entry && !entry->Deleted) left.prepend(entry->FileName);
    m_pList->DeleteItem(row);
  }
  if (!left.isEmpty()) SetStatusText(QString(UiTextOfId(804)).replace(QLatin1String("%s"), left.join(QLatin1String(", "))));
}

void CVR3Dlg::ForgetListedRows() {
  m_items.Clear();
  m_unreadRows.clear();
  m_pList->DeleteAllItems();
}

LRESULT CVR3Dlg::OnEnableControls(WPARAM, LPARAM lParam) {
  m_bJobRunning = lParam == 0;
  EnableControls(lParam != 0);
  return 0;
}

LRESULT CVR3Dlg::OnReadingConfig(WPARAM, LPARAM) {
  SetStatusText(UiTextOfId(273));
  return 0;
}

LRESULT CVR3Dlg::OnProgress(WPARAM, LPARAM lParam) {
  m_pProgress->setValue(static_cast<int>(lParam));
  return 0;
}

LRESULT CVR3Dlg::OnTimeLeft(WPARAM, LPARAM lParam) {
  SetStatusText(CTAVDlg::TimeLeftText(static_cast<unsigned>(lParam)));
  return 0;
}

LRESULT CVR3Dlg::OnTransferEnd(PROGRAMMESSAGE& msg) {
  m_pProgress->setValue(0);
  if (msg.wParam == kVR3ForeignDevice) {
    SetStatusText(QString());
    const QString* port = msg.Payload<QString>();
    ShowMessageBox(this, QString(UiTextOfId(870)).replace(QLatin1String("%s"), port ? *port : QString()),
                   UiTextOfId(182), MB_OK | MB_ICONWARNING);
    return 0;
  }
  // What did not come stays named until the next transfer.
  QString text;
  if (const QStringList* missing = msg.Payload<QStringList>(); missing != nullptr && !missing->isEmpty()) {
    text = QString(UiTextOfId(804)).replace(QLatin1String("%s"), missing->join(QLatin1String(", ")));
  }
  SetStatusText(text);
  return 0;
}

LRESULT CVR3Dlg::OnProjectSelected(PROGRAMMESSAGE& msg) {
  std::optional<PROJECTRECORD> record = msg.TakePayload<PROJECTRECORD>();
  if (!record) return 0;
  m_project = std::move(*record);
  if (m_project.DataID == -1) {
    m_pMoveToProject->setEnabled(false);
    return 0;
  }
  SetMoveCaption(m_project.Name);
  m_pMoveToProject->setEnabled(true);
  LayoutControls();
  return 0;
}
