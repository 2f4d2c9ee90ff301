/*
 * Drives one PV12 load unit from a page: it builds the controls, links to the unit, shows its
 * settings, writes them back, and holds the chart and the record row. Connecting opens m_device on
 * the user interface thread and then starts ConnectThread, which reads the version and the
 * configuration and reports by posted messages; the On... handlers put those results into the
 * controls. m_bBusy marks the time that thread owns the device, and connect, disconnect and write
 * refuse to run meanwhile. Widgets are found through Control() by number, so CreateControls has to
 * run before the code that sets texts or states. The unit comes in a plain and a variant form, and
 * IsVariant() picks the configuration structure, the layout and the read and write calls.
 */
#include "pages/CPV12Dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "charts/CChartCtrl.h"
#include "controls/CLedButton.h"
#include "controls/CSideScrollArea.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "core/PrintfNumber.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "pages/DevicePageParts.h"
#include "pages/LinkPlaceTexts.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"

namespace {
// Sensor type buttons in the order of their ids, with the unit's code of each.
struct PV12TYPEBUTTON {
  // Used twice: as the key of the radio button in m_controls and as its id in the button group
  // m_pTypes, so the group's checked id is also a control id.
  int id;
  const char* text;
};
// The array order is the order on the page, one grid row per entry. The texts are shown as they
// stand and do not come from the language catalogue.
constexpr PV12TYPEBUTTON kPV12TypeButtons[] = {
    {CPV12Dlg::IDC_TYPE_QJ1, "QJ1 / QJ2"},     {CPV12Dlg::IDC_TYPE_V300, "Valdor 300"},
    {CPV12Dlg::IDC_TYPE_V500, "Valdor 500"},   {CPV12Dlg::IDC_TYPE_V1000, "Valdor 1000"},
    {CPV12Dlg::IDC_TYPE_V3500, "Valdor 3500"}, {CPV12Dlg::IDC_TYPE_QJ2000, "QJ 2000"},
};
// Pairs a value field with the label beside it that names its unit. A new field that holds a load
// needs a pair here as well as its two widgets in CreateControls.
constexpr int kPV12UnitEdits[][2] = {
    {CPV12Dlg::IDC_TARE, CPV12Dlg::IDC_TARE_UNIT},         {CPV12Dlg::IDC_LIMIT_E, CPV12Dlg::IDC_LIMIT_E_UNIT},
    {CPV12Dlg::IDC_LIMIT_F, CPV12Dlg::IDC_LIMIT_F_UNIT},   {CPV12Dlg::IDC_LIMIT_O, CPV12Dlg::IDC_LIMIT_O_UNIT},
    {CPV12Dlg::IDC_LIMIT_S, CPV12Dlg::IDC_LIMIT_S_UNIT},   {CPV12Dlg::IDC_DIFFERENCE, CPV12Dlg::IDC_DIFFERENCE_UNIT},
    {CPV12Dlg::IDC_FULL_SCALE, CPV12Dlg::IDC_FULL_SCALE_UNIT},
};
// The page's work folder in TMPDIR: "quillon-pv12-<pid>-XXXXXX".
constexpr char kPV12FolderPrefix[] = "quillon-pv12-";
}  // namespace

CPV12Dlg::CPV12Dlg(QWidget* parent)
    : QWidget(parent), m_tempDir(QLatin1String(kPV12FolderPrefix)) {
  // Comes first because the calls below look up widgets by id or use the member pointers set here.
  // The page then starts in its disconnected state: settings disabled, plain layout, until a unit
  // has answered.
  CreateControls();
  SetLabels();
  const int unit = ReadSettingInt("Units", "Load");
  SetLoadUnit(unit, unit);
  BuildTensioningChart();
  EnableConfigControls(false, false);
  ApplyLayout(false);
  UpdateRecordControls();
}

CPV12Dlg::~CPV12Dlg() {
  // Both flags change before the join, since the join blocks until the threads return. The device
  // is closed last because ConnectThread calls into m_device, and a std::thread that is still
  // joinable when it is destroyed ends the program.
  m_bStopThreads = true;
  m_bRun = false;
  JoinThreads();
  m_device.Close();
}

// Searches by the same prefix that the constructor gives m_tempDir, so folders left by a killed
// run are found only while both use this constant.
void CPV12Dlg::RemoveKilledWorkFolders() { RemoveKilledTempFolders(QLatin1String(kPV12FolderPrefix)); }

void CPV12Dlg::closeEvent(QCloseEvent* event) { event->ignore(); }  // a page never closes

// Returns null for an id that was not registered. Several callers cast and use the result without
// a test, so an id they name must be registered before they run.
QWidget* CPV12Dlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// A second widget registered under the same id replaces the first in the map, although both stay
// on the page. The map does not own the widgets; they are deleted through their Qt parents.
QWidget* CPV12Dlg::Register(int id, QWidget* control) {
  control->setObjectName(QString::number(id));
  m_controls[id] = control;
  return control;
}

// Id 0 means the label is not registered: it suits fixed texts such as "ms" that no later code has
// to find.
QLabel* CPV12Dlg::NewLabel(int id, const QString& text) {
  auto* label = new QLabel(text, this);
  if (id != 0) Register(id, label);
  return label;
}

QLineEdit* CPV12Dlg::NewEdit(int id) {
  auto* edit = new QLineEdit(this);
  edit->setMaximumWidth(ScaleForDpi(64));  // five digits and a sign
  Register(id, edit);
  // textEdited fires when the user types but not on setText, so filling the fields from the unit's
  // configuration does not mark the page as edited. The combo boxes (activated), button groups
  // (idClicked) and check box (clicked) are connected on the same principle.
  connect(edit, &QLineEdit::textEdited, this, [this] { MarkEdited(); });
  return edit;
}

void CPV12Dlg::CreateControls() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(4, 4, 4, 4);
  // The unit's settings in three columns (the unit with its CANopen settings, the common
  // settings, the relays with the analogue output), so that they fit the page at 1366x768;
  // where the page is narrower still, they scroll sideways and the chart and the record row
  // keep the page's width.
  auto* settings = new QWidget(this);
  auto* top = new QHBoxLayout(settings);
  top->setContentsMargins(0, 0, 0, 0);
  page->addWidget(new CSideScrollArea(settings, this));

  // Link, connect, icon and the unit's identity.
  auto* left = new QVBoxLayout;
  m_pLink = MakeStatusLamp(this, 130);
  Register(IDC_LINK, m_pLink);
  m_pConnect = new QPushButton(this);
  m_pConnect->setAutoDefault(false);
  Register(IDC_CONNECT, m_pConnect);
  connect(m_pConnect, &QPushButton::clicked, this, &CPV12Dlg::OnConnect);
  auto* icon = NewLabel(IDC_ICON);
  const int iconSize = ScaleForDpi(48);
  icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(iconSize, iconSize));
  auto* info = new QGroupBox(this);
  Register(IDC_INFO_GROUP, info);
  auto* infoGrid = new QGridLayout(info);
  infoGrid->addWidget(NewLabel(IDC_ID_LABEL), 0, 0);
  infoGrid->addWidget(MakeDeviceValueField(NewLabel(IDC_ID)), 0, 1);
  infoGrid->addWidget(NewLabel(IDC_VERSION_LABEL), 1, 0);
  infoGrid->addWidget(MakeDeviceValueField(NewLabel(IDC_VERSION)), 1, 1);
  left->addWidget(m_pLink);
  left->addWidget(m_pConnect);
  left->addWidget(icon);
  left->addWidget(info);
  top->addLayout(left);

  // Common settings.
  auto* common = new QGroupBox(this);
  Register(IDC_COMMON_GROUP, common);
  auto* cg = new QGridLayout(common);
  auto* sensorsLabel = NewLabel(IDC_SENSORS_LABEL);
  sensorsLabel->setWordWrap(true);  // two lines rather than a wider group
  cg->addWidget(sensorsLabel, 0, 0);
  cg->addWidget(NewEdit(IDC_SENSORS), 0, 1);
  cg->addWidget(NewLabel(IDC_RATIO_LABEL), 1, 0);
  auto* ratio = new QHBoxLayout;
  ratio->addWidget(NewEdit(IDC_RATIO_FIRST));
  ratio->addWidget(NewLabel(IDC_RATIO_COLON, QStringLiteral(":")));
  ratio->addWidget(NewEdit(IDC_RATIO_SECOND));
  cg->addLayout(ratio, 1, 1, 1, 2);
  cg->addWidget(NewLabel(IDC_UNIT_LABEL), 2, 0);
  m_pUnit = new QComboBox(this);
  m_pUnit->addItems({QStringLiteral("kg"), QStringLiteral("tn.sh."), QStringLiteral("tn.l."), QStringLiteral("lbs")});
  Register(IDC_UNIT, m_pUnit);
  connect(m_pUnit, &QComboBox::activated, this, [this] { MarkEdited(); });
  cg->addWidget(m_pUnit, 2, 1, 1, 2);
  cg->addWidget(NewLabel(IDC_TYPE_HEADING), 3, 0, 1, 3);
  m_pTypes = new QButtonGroup(this);
  // Rows 0 to 3 are taken above, so the type buttons start at row 4. With the six types in the
  // table, row ends at 10: the tare line goes to row 10 and the stretch to row 11, and both move
  // down by themselves when a type is added.
  int row = 4;
  for (const PV12TYPEBUTTON& type : kPV12TypeButtons) {
    auto* button = new QRadioButton(QString::fromLatin1(type.text), this);
    Register(type.id, button);
    m_pTypes->addButton(button, type.id);
    cg->addWidget(button, row++, 0, 1, 3);
  }
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this] { MarkEdited(); });
  cg->addWidget(NewLabel(IDC_TARE_LABEL), row, 0);
  cg->addWidget(NewEdit(IDC_TARE), row, 1);
  cg->addWidget(NewLabel(IDC_TARE_UNIT), row, 2);
  cg->setRowStretch(row + 1, 1);
  top->addWidget(common);

  // Relays; the variant's deformed sensors in the same group.
  auto* relays = new QGroupBox(this);
  Register(IDC_RELAY_GROUP, relays);
  auto* rg = new QGridLayout(relays);
  rg->addWidget(NewLabel(IDC_OPENER_HEADING), 0, 1);
  rg->addWidget(NewLabel(IDC_CLOSER_HEADING), 0, 2);
  rg->addWidget(NewLabel(IDC_LIMIT_HEADING), 0, 3);
  const int limitEdits[] = {IDC_LIMIT_E, IDC_LIMIT_F, IDC_LIMIT_O, IDC_LIMIT_S};
  const int limitUnits[] = {IDC_LIMIT_E_UNIT, IDC_LIMIT_F_UNIT, IDC_LIMIT_O_UNIT, IDC_LIMIT_S_UNIT};
  // The two arrays above have four entries and the difference field sits in grid row 5, so
  // RELAY_COUNT must not exceed 4 without changing both. The row labels are found by counting up
  // from IDC_ROW_E, so their ids must be consecutive in the order E, F, O, S.
  for (int r = 0; r < PV12CONFIG::RELAY_COUNT; ++r) {
    rg->addWidget(NewLabel(IDC_ROW_E + r), r + 1, 0);
    m_relays[static_cast<size_t>(r)] = new QButtonGroup(this);
    for (int c = 0; c < 2; ++c) {
      auto* button = new QRadioButton(this);
      // Ids run row by row, opener then closer. For r = 1 and c = 1 this gives IDC_OPENER_E + 3,
      // the closer of the second relay. Inside the relay's button group the same button has id 1,
      // so a checked id of 0 means opener and 1 closer.
      Register(IDC_OPENER_E + 2 * r + c, button);
      m_relays[static_cast<size_t>(r)]->addButton(button, c);
      rg->addWidget(button, r + 1, 1 + c, Qt::AlignHCenter);
    }
    connect(m_relays[static_cast<size_t>(r)], &QButtonGroup::idClicked, this, [this] { MarkEdited(); });
    rg->addWidget(NewEdit(limitEdits[r]), r + 1, 3);
    rg->addWidget(NewLabel(limitUnits[r]), r + 1, 4);
  }
  // The long caption of the difference may take two lines rather than widen the group.
  auto* difference = NewLabel(IDC_DIFFERENCE_LABEL);
  difference->setWordWrap(true);
  rg->addWidget(difference, 5, 0, 1, 3);
  rg->addWidget(NewEdit(IDC_DIFFERENCE), 5, 3);
  rg->addWidget(NewLabel(IDC_DIFFERENCE_UNIT), 5, 4);
  auto* deformed = NewLabel(IDC_DEFORMED);
  deformed->setWordWrap(true);
  deformed->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  rg->addWidget(deformed, 6, 0, 1, 5);
  rg->setRowStretch(7, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(relays);

  // Analogue output; the variant's trips per floor in the same group.
  auto* analogue = new QGroupBox(this);
  Register(IDC_ANALOGUE_GROUP, analogue);
  auto* ag = new QGridLayout(analogue);
  auto* fullScaleLabel = NewLabel(IDC_FULL_SCALE_LABEL);
  fullScaleLabel->setWordWrap(true);  // two lines rather than a squeezed number field
  ag->addWidget(fullScaleLabel, 0, 0);
  ag->addWidget(NewEdit(IDC_FULL_SCALE), 0, 1);
  ag->addWidget(NewLabel(IDC_FULL_SCALE_UNIT), 0, 2);
  ag->addWidget(NewLabel(IDC_OFFSET_LABEL), 1, 0);
  auto* offset = NewEdit(IDC_OFFSET);
  // Shows the offset as a current too, at 2 mA per volt: 5 V gives "V (10 mA)". Being on
  // textChanged, it also follows values set by the program. Text that is not a number leaves the
  // last current standing. The target label is looked up when the text changes, so it may be
  // created after this connection but must exist before the field gets a text.
  connect(offset, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (const auto volts = ParseUiNumber(text))
      static_cast<QLabel*>(Control(IDC_OFFSET_MA))->setText(QStringLiteral("V (%1 mA)").arg(PrintfFixedForUser(*volts * 2.0, 0)));
  });
  ag->addWidget(offset, 1, 1);
  ag->addWidget(NewLabel(IDC_OFFSET_MA, QStringLiteral("V (0 mA)")), 1, 2);
  auto* payload = new QCheckBox(this);
  Register(IDC_TARE_PAYLOAD, payload);
  connect(payload, &QCheckBox::clicked, this, [this] { MarkEdited(); });
  ag->addWidget(payload, 2, 0, 1, 3);
  m_pFloorTrips = new QListWidget(this);
  Register(IDC_FLOOR_TRIPS, m_pFloorTrips);
  ag->addWidget(m_pFloorTrips, 3, 0, 1, 3);
  ag->setRowStretch(4, 1);
  right->addWidget(analogue);

  // CANopen.
  auto* can = new QGroupBox(this);
  Register(IDC_CAN_GROUP, can);
  auto* ng = new QGridLayout(can);
  ng->addWidget(NewLabel(IDC_CAN_ID_LABEL), 0, 0);
  auto* canId = NewEdit(IDC_CAN_ID);
  // The echo label is created two lines further down; this works because the field is still empty
  // and the label is looked up on a change of text.
  EchoHexadecimal(canId, IDC_CAN_ID_HEX);
  ng->addWidget(canId, 0, 1);
  ng->addWidget(NewLabel(IDC_CAN_ID_HEX), 0, 2);
  ng->addWidget(NewLabel(IDC_RATE_LABEL), 1, 0);
  m_pRate = new QComboBox(this);
  for (const char* rate : {"10", "20", "50", "125", "250", "500", "800", "1000"}) m_pRate->addItem(QString::fromLatin1(rate));
  Register(IDC_RATE, m_pRate);
  connect(m_pRate, &QComboBox::activated, this, [this] { MarkEdited(); });
  ng->addWidget(m_pRate, 1, 1);
  ng->addWidget(NewLabel(0, QStringLiteral("kbit/s")), 1, 2);
  ng->addWidget(NewLabel(IDC_HEARTBEAT_LABEL), 2, 0);
  ng->addWidget(NewEdit(IDC_HEARTBEAT), 2, 1);
  ng->addWidget(NewLabel(0, QStringLiteral("ms")), 2, 2);
  ng->addWidget(NewLabel(IDC_COB_ID_LABEL, QStringLiteral("COB ID")), 3, 0);
  auto* cobId = NewEdit(IDC_COB_ID);
  EchoHexadecimal(cobId, IDC_COB_ID_HEX);
  ng->addWidget(cobId, 3, 1);
  ng->addWidget(NewLabel(IDC_COB_ID_HEX), 3, 2);
  ng->addWidget(NewLabel(IDC_INHIBIT_LABEL), 4, 0);
  ng->addWidget(NewEdit(IDC_INHIBIT), 4, 1);
  ng->addWidget(NewLabel(0, QStringLiteral("ms")), 4, 2);
  ng->addWidget(NewLabel(IDC_EVENT_LABEL), 5, 0);
  ng->addWidget(NewEdit(IDC_EVENT), 5, 1);
  ng->addWidget(NewLabel(0, QStringLiteral("ms")), 5, 2);
  ng->addWidget(NewLabel(IDC_WD_COUNT), 6, 0, 1, 3);
  ng->setRowStretch(7, 1);
  // The CANopen group is built last but goes into the left column, which was added to the row
  // earlier. The column order on the page is therefore left, common settings, right.
  left->addWidget(can);
  left->addStretch();
  top->addLayout(right);
  top->addStretch();

  m_pWrite = new QPushButton(this);
  m_pWrite->setAutoDefault(false);
  Register(IDC_WRITE, m_pWrite);
  connect(m_pWrite, &QPushButton::clicked, this, &CPV12Dlg::OnWriteSettings);
  auto* writeRow = new QHBoxLayout;
  writeRow->addWidget(m_pWrite);
  writeRow->addStretch();
  page->addLayout(writeRow);

  m_pChart = new CChartCtrl(this, IDC_CHART);
  Register(IDC_CHART, m_pChart);
  // The stretch of 1 gives the chart the spare height of the page.
  page->addWidget(m_pChart, 1);

  auto* bottom = new QHBoxLayout;
  m_pRecord = new QPushButton(this);
  m_pRecord->setAutoDefault(false);
  Register(IDC_RECORD, m_pRecord);
  connect(m_pRecord, &QPushButton::clicked, this, &CPV12Dlg::OnRecord);
  // Made directly and not with NewEdit, because this percentage belongs to the page and not to the
  // unit: typing here must not enable the write button or raise the question about unsaved
  // settings on disconnect.
  m_pLimit = new QLineEdit(QStringLiteral("10"), this);
  m_pLimit->setMaximumWidth(ScaleForDpi(60));
  Register(IDC_LIMIT_VALUE, m_pLimit);
  m_pMode = new QCheckBox(this);
  Register(IDC_MODE, m_pMode);
  connect(m_pMode, &QCheckBox::toggled, this, &CPV12Dlg::OnModeToggle);
  bottom->addWidget(m_pRecord);
  bottom->addWidget(NewLabel(IDC_LIMIT_LABEL));
  bottom->addWidget(m_pLimit);
  bottom->addWidget(NewLabel(IDC_LIMIT_UNIT, QStringLiteral("%")));
  bottom->addWidget(m_pMode);
  bottom->addStretch();
  page->addLayout(bottom);
}

// Keeps a label showing the field's decimal number in hexadecimal, padded to three digits: 10
// becomes "0x00Ah" and 384 becomes "0x180h". While the text is empty or not an integer, the label
// keeps its last value.
void CPV12Dlg::EchoHexadecimal(QLineEdit* edit, int echoId) {
  connect(edit, &QLineEdit::textChanged, this, [this, echoId](const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok) {
      const QString digits = QString::number(value, 16).toUpper().rightJustified(3, QLatin1Char('0'));
      static_cast<QLabel*>(Control(echoId))->setText(QStringLiteral("0x%1h").arg(digits));
    }
  });
}

void CPV12Dlg::SetLabels() {
  // Pairs of control id and catalogue text id. The loop finds out whether the control is a label,
  // a group box or a button and sets the text in the matching way; a missing control or one of
  // another class is skipped without a message.
  const std::pair<int, int> texts[] = {
      {IDC_LINK, 271},           {IDC_CONNECT, 146},          {IDC_INFO_GROUP, 272},      {IDC_ID_LABEL, 110},
      {IDC_VERSION_LABEL, 356},  {IDC_COMMON_GROUP, 476},     {IDC_SENSORS_LABEL, 477},   {IDC_UNIT_LABEL, 232},
      {IDC_TARE_LABEL, 478},     {IDC_OPENER_HEADING, 481},   {IDC_CLOSER_HEADING, 482},  {IDC_LIMIT_HEADING, 367},
      {IDC_DIFFERENCE_LABEL, 483}, {IDC_CAN_GROUP, 484},      {IDC_RATE_LABEL, 485},      {IDC_HEARTBEAT_LABEL, 486},
      {IDC_FULL_SCALE_LABEL, 489}, {IDC_OFFSET_LABEL, 490},   {IDC_TARE_PAYLOAD, 491},    {IDC_WRITE, 492},
  };
  for (const auto& [id, text] : texts) {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(UiTextOfId(text));
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(UiTextOfId(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(UiTextOfId(text));
  }
  // The catalogue has no texts of their own for these two labels.
  static_cast<QLabel*>(Control(IDC_RATIO_LABEL))->setText(UiTextOfId(161));
  static_cast<QLabel*>(Control(IDC_TYPE_HEADING))->setText(UiTextOfId(1077));
  m_pMode->setText(UiTextOfId(1078));
}

// Called for user input only. m_bEdited makes OnConnect ask before it disconnects, and a
// successful write or a disconnect by the button clears it.
void CPV12Dlg::MarkEdited() {
  m_bEdited = true;
  m_pWrite->setEnabled(true);
}

// The lamp itself holds the connected state. It is lit by a posted message, so for a moment after
// Open the device is open while this still returns false; m_bBusy covers a second click while the
// connect thread runs.
bool CPV12Dlg::IsConnected() const { return m_pLink->GetLedState() != 0; }

QObject* CPV12Dlg::MainWindow() const { return m_pMainWindow != nullptr ? m_pMainWindow : window(); }

// The file name is fixed, so repeated calls name the same file within this page's own work folder.
QString CPV12Dlg::TemporaryPath() const {
  return m_tempDir.FilePath(QStringLiteral("actpv12meas.tml"));
}

// Blocks the caller until both threads have returned, and does not itself ask them to stop.
// Calling it again is harmless, as a joined thread is no longer joinable.
void CPV12Dlg::JoinThreads() {
  if (m_connectThread.joinable()) m_connectThread.join();
  if (m_recordThread.joinable()) m_recordThread.join();
}

// The page has one link, so an index other than 0 is ignored. While the connect thread is at work
// the call returns and leaves the link open.
void CPV12Dlg::CloseConnection(int i) {
  if (i != 0 || m_bBusy) return;
  JoinThreads();
  m_device.Close();
  SetConnectedLook(false);
}

// Going to connected changes just the lamp and the button text; the settings stay disabled until
// OnPv12Config has values to show. Going to disconnected also disables the settings and returns to
// the plain layout.
void CPV12Dlg::SetConnectedLook(bool connected) {
  m_pLink->SetLedState(connected ? 1 : 0);
  m_pConnect->setText(UiTextOfId(connected ? 106 : 146));
  if (!connected) {
    EnableConfigControls(false, false);
    ApplyLayout(false);
  }
}

void CPV12Dlg::OnConnect() {
  if (!IsConnected()) {
    if (m_bBusy) return;
    const int index = m_device.FindDevice();
    if (index < 0 || !m_device.Open(index)) {
      ShowNoAnswer(true);
      return;
    }
    // Posted before the thread starts, so that this message is queued ahead of the version and
    // configuration results. Otherwise a quick failure could turn the lamp off first and this
    // message would light it again.
    PostMessage(this, WM_PV12_CONNECTED);
    ApplyLayout(m_device.IsVariant());
    StartConnectThread();
    return;
  }
  if (m_bBusy) return;
  if (m_bEdited) {
    const int answer = ShowMessageBox(this, UiTextOfId(346), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      // A write that fails ends the disconnect here, so the edits are not dropped by closing the
      // link. After a good write the join lets the read-back finish; its posted results arrive
      // once the device is closed and the handlers drop them through their IsOpen test.
      if (!WriteSettings()) return;
      JoinThreads();  // the written image is read back before the unit goes
    }
  }
  JoinThreads();
  m_device.Close();
  m_bEdited = false;
  SetConnectedLook(false);
}

void CPV12Dlg::StartConnectThread() {
  bool expected = false;
  // The exchange tests and sets the flag in one step, so a second read cannot start beside a
  // running one. The old thread must still be joined although it has cleared the flag: assigning
  // to a joinable std::thread ends the program.
  if (!m_bBusy.compare_exchange_strong(expected, true)) return;
  if (m_connectThread.joinable()) m_connectThread.join();
  m_connectThread = std::thread([this] { ConnectThread(); });
}

// Runs off the user interface thread, so it touches no widget and sends its results as messages.
// m_bBusy is cleared last, after the final use of m_device.
void CPV12Dlg::ConnectThread() {
  const QString version = m_device.GetVersion();
  PostMessage(this, WM_PV12_VERSION, 0, 0, MakeMessagePayload(version));
  const bool read = m_device.ReadConfig();
  // Three outcomes: the configuration was read; it was not read and the version was empty too, so
  // nothing answered; or a version came but no configuration. OnPv12Config chooses its warning
  // from this.
  PostMessage(this, WM_PV12_CONFIG, read ? kPV12ConfigRead : version.isEmpty() ? kPV12NoAnswer : kPV12ConfigNotRead);
  m_bBusy = false;
}

void CPV12Dlg::ShowNoAnswer(bool nothingAnswered) {
  const QString text = nothingAnswered ? NoInstrumentText(UiTextOfId(867)) : UiTextOfId(1091);
  ShowMessageBox(this, text, UiTextOfId(182), MB_OK | MB_ICONWARNING);
}

LRESULT CPV12Dlg::OnPv12Connected(WPARAM, LPARAM) {
  SetConnectedLook(true);
  return 0;
}

LRESULT CPV12Dlg::OnPv12Version(PROGRAMMESSAGE& msg) {
  std::optional<QString> text = msg.TakePayload<QString>();
  if (text && m_device.IsOpen()) static_cast<QLabel*>(Control(IDC_VERSION))->setText(*text);
  return 0;
}

LRESULT CPV12Dlg::OnPv12Config(WPARAM wParam, LPARAM) {
  if (!m_device.IsOpen()) return 0;  // read before a disconnect
  // The thread posts this message before it clears m_bBusy and may still be running, hence the
  // join before the device is closed.
  if (wParam != kPV12ConfigRead) {
    // A unit that does not give its configuration is of no use here: the link is closed, so
    // that the lamp tells the truth, and the user is told.
    JoinThreads();
    m_device.Close();
    SetConnectedLook(false);
    ShowNoAnswer(wParam == kPV12NoAnswer);
    return 0;
  }
  const bool variant = m_device.IsVariant();
  const auto& id = variant ? m_device.m_VariantConfig.id : m_device.m_Config.id;
  QString text;
  // Two upper-case hexadecimal digits per byte, in array order and without separators: the bytes
  // 0x0A and 0xF3 give "0AF3".
  for (uint8_t b : id) text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  static_cast<QLabel*>(Control(IDC_ID))->setText(text);
  if (variant)
    ShowVariantConfig(m_device.m_VariantConfig);
  else
    ShowConfig(m_device.m_Config);
  // The fields are enabled after they have been filled, so the user cannot edit values that did
  // not come from the unit.
  EnableConfigControls(true, variant);
  UpdateRecordControls();
  return 0;
}

LRESULT CPV12Dlg::OnUnitLoadChanged(WPARAM wParam, LPARAM lParam) {
  SetLoadUnit(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CPV12Dlg::OnProjectSelected(PROGRAMMESSAGE& msg) {
  // A message without a record leaves the current project in place. The controls are refreshed
  // only in measurement mode and not during a run.
  if (std::optional<PROJECTRECORD> record = msg.TakePayload<PROJECTRECORD>()) {
    m_project = std::move(*record);
    m_nProjectDataId = m_project.DataID;
  }
  if (m_bMeasurementMode && !m_bRun) UpdateRecordControls();
  return 0;
}

// Hands the message on to the main window together with its payload; the page keeps nothing of it.
LRESULT CPV12Dlg::OnAddLoadFile(PROGRAMMESSAGE& msg) {
  PostMessage(MainWindow(), std::move(msg));
  return 0;
}

void CPV12Dlg::OnWriteSettings() {
  if (!WriteSettings()) ShowMessageBox(this, UiTextOfId(603), UiTextOfId(182), MB_OK | MB_ICONERROR);
}

// Starts from a copy of the last known configuration and overlays the controls, so a rejected
// entry or a failed write leaves m_device's copy as it was. Returns false when the device is busy
// or closed, a field cannot be used, or the write fails.
bool CPV12Dlg::WriteSettings() {
  if (m_bBusy || !m_device.IsOpen()) return false;
  bool written = false;
  if (m_device.IsVariant()) {
    PV12VARIANTCONFIG config = m_device.m_VariantConfig;
    if (!ReadVariantConfigFromControls(config)) return false;
    written = m_device.WriteVariantConfig(config);
    if (written) m_device.m_VariantConfig = config;
  } else {
    PV12CONFIG config = m_device.m_Config;
    if (!ReadConfigFromControls(config)) return false;
    written = m_device.WriteConfig(config);
    if (written) m_device.m_Config = config;
  }
  if (!written) {
    // A write that lost the unit leaves the page disconnected.
    if (!m_device.IsOpen()) SetConnectedLook(false);
    return false;
  }
  // Reads the configuration back, so the page ends up showing what the unit reports and not what
  // was typed. This also sets m_bBusy, which holds off another write until the read has ended.
  StartConnectThread();
  m_bEdited = false;
  m_pWrite->setEnabled(false);
  return true;
}
