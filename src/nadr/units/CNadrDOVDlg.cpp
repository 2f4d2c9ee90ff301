/*
 * Builds the inspection-system page from a table of control ids and turns the units' posted
 * messages into what it shows. The constructor creates the widgets, fills and lays them out, and
 * from then on the message map calls one handler per message, most of which hand their unit to a
 * shared Show function. Connect and update buttons start jobs in m_units and return; progress,
 * results and link changes come back as messages. The lamp tells a connect button whether to
 * connect or disconnect. Listed projects go into m_arrRows, and a list row holds its record's
 * index, so the two must be cleared together.
 */
#include "nadr/units/CNadrDOVDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "controls/ColumnWidths.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "core/PrintfNumber.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/units/NadrProjectRow.h"
#include "pages/CTAVDlg.h"
#include "pages/LinkPlaceTexts.h"
#include "platform/DialogUnits.h"
#include "platform/LocalZoneOfThread.h"
#include "platform/MessageBox.h"
#include "platform/TabOrder.h"
#include "platform/WallClock.h"
#include "platform/WindowMessages.h"

namespace {

// Selects the widget that CreateControls makes. Button and MultiLineButton give the same push
// button, and Value and Status differ only in alignment. A field that SetAlert is to colour must
// be a ColorValue, as the other kinds do not make a CColorStatic.
enum class KIND { Button, MultiLineButton, Picture, Group, Led, Label, Value, ColorValue, Progress, List, Status };

// One control of the page: id, kind and the UI strings of its caption (0: none; two make a
// two-line caption), in the order of the keyboard.
struct CONTROLDEF {
  int id;
  KIND kind;
  int text1, text2;
};

// This table drives creation, captions and tab order. An id used elsewhere on the page needs an
// entry here: Control returns nullptr for an unknown id, and many callers use the result without a
// check. The ids must agree with the enum in the header.
constexpr CONTROLDEF kControls[] = {
    {1326, KIND::MultiLineButton, 560, 561},
    {1327, KIND::MultiLineButton, 563, 564},
    {1328, KIND::MultiLineButton, 560, 562},
    {1209, KIND::Picture, 0, 0},
    {1006, KIND::Group, 272, 0},
    {1155, KIND::Led, 944, 0},
    {1173, KIND::Picture, 0, 0},
    {1167, KIND::Button, 146, 0},
    {1016, KIND::Progress, 0, 0},
    {1156, KIND::Button, 213, 0},
    {1007, KIND::Label, 110, 0},
    {1157, KIND::Value, 0, 0},
    {1029, KIND::Label, 356, 0},
    {1160, KIND::ColorValue, 0, 0},
    {1011, KIND::Label, 112, 0},
    {1158, KIND::Value, 0, 0},
    {1013, KIND::Label, 113, 0},
    {1159, KIND::Value, 0, 0},
    {1017, KIND::Label, 386, 0},
    {1164, KIND::ColorValue, 0, 0},
    {1165, KIND::Led, 945, 0},
    {1166, KIND::Picture, 0, 0},
    {1168, KIND::Button, 146, 0},
    {1015, KIND::Progress, 0, 0},
    {1030, KIND::Label, 356, 0},
    {1172, KIND::ColorValue, 0, 0},
    {1008, KIND::Label, 110, 0},
    {1171, KIND::Value, 0, 0},
    {1009, KIND::Label, 111, 0},
    {1170, KIND::ColorValue, 0, 0},
    {1169, KIND::Button, 213, 0},
    {1002, KIND::Led, 946, 0},
    {1174, KIND::Picture, 0, 0},
    {1175, KIND::Button, 146, 0},
    {1014, KIND::Progress, 0, 0},
    {1031, KIND::Label, 356, 0},
    {1179, KIND::ColorValue, 0, 0},
    {1012, KIND::Label, 110, 0},
    {1178, KIND::Value, 0, 0},
    {1010, KIND::Label, 111, 0},
    {1177, KIND::ColorValue, 0, 0},
    {1176, KIND::Button, 213, 0},
    {1021, KIND::List, 0, 0},
    {1004, KIND::Status, 0, 0},
    {1180, KIND::Progress, 0, 0},
};

// The controls of one unit's section in the grid of the units: lamp, picture, connect button,
// progress bar, update button and the captioned values (caption, value), top to bottom.
struct NADRPAGESECTION {
  int led, picture, connect, progress, update;
  std::vector<std::pair<int, int>> values;
};
// In display order from top to bottom, not in the order of NADRUNIT; Section() below is the table
// that a unit indexes. A value added here also needs an entry in kControls, or LayOut gets a null
// widget.
const NADRPAGESECTION kNadrPageSections[] = {
    {1155, 1173, 1167, 1016, 1156, {{1007, 1157}, {1029, 1160}, {1011, 1158}, {1013, 1159}, {1017, 1164}}},
    {1165, 1166, 1168, 1015, 1169, {{1030, 1172}, {1008, 1171}, {1009, 1170}}},
    {1002, 1174, 1175, 1014, 1176, {{1031, 1179}, {1012, 1178}, {1010, 1177}}},
};

// The list's columns: heading (UI string), alignment, width in pixels at 96 dpi.
struct COLUMNDEF {
  // Text 0 leaves the heading empty, as for the last column, which takes the row's messages.
  int text;
  Qt::Alignment alignment;
  int width;
};
// The position in this table is the column number that the rest of the page uses for texts and
// grouping, so a column inserted in the middle shifts the ones after it and the NADRCOL_ values
// must move with it.
const COLUMNDEF kColumns[] = {
    {121, Qt::AlignLeft, 150}, {139, Qt::AlignLeft, 110},   {140, Qt::AlignLeft, 100},
    {387, Qt::AlignHCenter, 70}, {388, Qt::AlignHCenter, 70}, {389, Qt::AlignHCenter, 70},
    {393, Qt::AlignLeft, 400}, {0, Qt::AlignLeft, 200},
};

// The pictures of the sections and the top-right one; the design's icons stand as the
// style's standard pictures.
constexpr std::pair<int, QStyle::StandardPixmap> kPictures[] = {
    {1173, QStyle::SP_ComputerIcon},
    {1166, QStyle::SP_DriveHDIcon},
    {1174, QStyle::SP_DriveNetIcon},
    {1209, QStyle::SP_FileDialogInfoView},
};

// Two strings become one caption with a line break, so 560 and 561 stand one above the other on
// button 1326. The two-argument form of arg fills both places in one pass, so a "%2" inside the
// first string would not be replaced.
QString Caption(const CONTROLDEF& c) {
  if (c.text1 == 0) return {};
  if (c.text2 == 0) return UiTextOfId(c.text1);
  return QStringLiteral("%1\n%2").arg(UiTextOfId(c.text1), UiTextOfId(c.text2));
}

}  // namespace

// The unit is used directly as the index, so the entries must stand in the order of the NADRUNIT
// values: load device, sensor unit, test-control unit. The static table is built on the first
// call, and the returned reference stays valid.
const CNadrDOVDlg::UNITSECTION& CNadrDOVDlg::Section(NADRUNIT unit) {
  static const UNITSECTION sections[NADRUNIT_COUNT] = {
      {IDC_TAV_LED, IDC_TAV_CONNECT, IDC_TAV_UPDATE, IDC_TAV_PROGRESS, IDC_TAV_ID, IDC_TAV_VERSION,
       IDC_TAV_CALIBRATION, {IDC_TAV_ID, IDC_TAV_CALIBRATION, IDC_TAV_VERSION}},
      {IDC_KL2_LED, IDC_KL2_CONNECT, IDC_KL2_UPDATE, IDC_KL2_PROGRESS, IDC_KL2_ID, IDC_KL2_VERSION,
       IDC_KL2_CALIBRATION, {IDC_KL2_ID, IDC_KL2_CALIBRATION, IDC_KL2_VERSION}},
      {IDC_DOV_LED, IDC_DOV_CONNECT, IDC_DOV_UPDATE, IDC_DOV_PROGRESS, IDC_DOV_ID, IDC_DOV_VERSION,
       IDC_DOV_CALIBRATION, {IDC_DOV_ID, IDC_DOV_CALIBRATION, IDC_DOV_VERSION, IDC_DOV_MEMORY, IDC_DOV_BATTERY}},
  };
  // There is no range check; callers holding a plain integer test it against NADRUNIT_COUNT first,
  // as IsBusy and CloseConnection do.
  return sections[unit];
}

CNadrDOVDlg::CNadrDOVDlg(QWidget* parent)
    : QWidget(parent),
      m_messageMap(this, {
                             {WM_TAV_LINK_STATE, &CNadrDOVDlg::OnTAVLinkState},
                             {WM_TAV_ENABLE_CONTROLS, &CNadrDOVDlg::OnTAVEnable},
                             {WM_TAV_DEVICE_INFO, &CNadrDOVDlg::OnTAVDeviceInfo},
                             {WM_TAV_PROGRESS, &CNadrDOVDlg::OnTAVProgress},
                             {WM_TAV_FIRMWARE_RESULT, &CNadrDOVDlg::OnTAVFirmwareResult},
                             {WM_TAV_FIRMWARE_VERSION, &CNadrDOVDlg::OnTAVVersion},
                             {WM_VR3_PROGRESS, &CNadrDOVDlg::OnVR3Progress},
                             {WM_VR3_LINK_STATE, &CNadrDOVDlg::OnVR3LinkState},
                             {WM_DOV_STATUS_TEXT, &CNadrDOVDlg::OnStatusText},
                             {WM_KL2_ENABLE_CONTROLS, &CNadrDOVDlg::OnKL2Enable},
                             {WM_DOV_PROGRESS, &CNadrDOVDlg::OnDOVProgress},
                             {WM_KL2_DEVICE_INFO, &CNadrDOVDlg::OnKL2DeviceInfo},
                             {WM_KL2_FIRMWARE_VERSION, &CNadrDOVDlg::OnKL2Version},
                             {WM_KL2_TRANSFER_END, &CNadrDOVDlg::OnKL2TransferEnd},
                             {WM_KL2_FIRMWARE_WRITING, &CNadrDOVDlg::OnKL2FirmwareWriting},
                             {WM_KL2_FIRMWARE_RESULT, &CNadrDOVDlg::OnKL2FirmwareResult},
                             {WM_DOV_ENABLE_CONTROLS, &CNadrDOVDlg::OnDOVEnable},
                             {WM_DOV_DEVICE_INFO, &CNadrDOVDlg::OnDOVDeviceInfo},
                             {WM_DOV_FIRMWARE_VERSION, &CNadrDOVDlg::OnDOVVersion},
                             {WM_DOV_FIRMWARE_RESULT, &CNadrDOVDlg::OnDOVFirmwareResult},
                             {WM_DOV_LINK_STATE, &CNadrDOVDlg::OnDOVLinkState},
                             {WM_DOV_TIME_LEFT, &CNadrDOVDlg::OnDOVTimeLeft},
                             {WM_DOV_PROJECT_DATA, &CNadrDOVDlg::OnDOVProjectData},
                             {WM_DOV_CONNECT_NEXT, &CNadrDOVDlg::OnDOVConnectNext},
                             {WM_DOV_ROW_UPDATE1, &CNadrDOVDlg::OnDOVRowUpdate1},
                             {WM_DOV_ROW_UPDATE2, &CNadrDOVDlg::OnDOVRowUpdate2},
                             {WM_DOV_TESTS_DONE, &CNadrDOVDlg::OnDOVTestsDone},
                             {WM_DOV_ROW_UPDATE3, &CNadrDOVDlg::OnDOVRowUpdate3},
                             {WM_DOV_DOWNLOAD_DONE, &CNadrDOVDlg::OnDOVDownloadDone},
                             {WM_DOV_SEQ_STEP29, &CNadrDOVDlg::OnDOVSeqStep29},
                             {WM_DOV_SEQ_STEP30, &CNadrDOVDlg::OnDOVSeqStep30},
                             {WM_DELETE_SELECTED_MEAS, &CNadrDOVDlg::OnDeleteSelectedMeas},
                         }) {
  // Must come before OnInitDialog, which looks the controls up by id and uses m_pList.
  CreateControls();
  OnInitDialog();
}

CNadrDOVDlg::~CNadrDOVDlg() {
  // Every job ends and is joined while the page and its units still exist.
  m_units.Stop();
  // The wait cursor is on while downloads run, so a page destroyed in the middle of one has to
  // turn it off itself; when it is already off the call changes nothing.
  SetWaitCursor(false);
}

void CNadrDOVDlg::CreateControls() {
  // Widgets start as children of the page in table order; LayOut later moves the units' controls
  // into the group box. The id is stored both as the key in m_controls and as the object name, for
  // example "1167", so a widget can also be found by name.
  for (const CONTROLDEF& c : kControls) {
    QWidget* control = nullptr;
    switch (c.kind) {
      case KIND::Button:
      case KIND::MultiLineButton: control = new QPushButton(this); break;
      case KIND::Picture: {
        auto* picture = new QLabel(this);
        picture->setAlignment(c.id == IDC_TOP_PICTURE ? Qt::AlignRight | Qt::AlignTop : Qt::AlignCenter);
        if (c.id != IDC_TOP_PICTURE) picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        control = picture;
        break;
      }
      case KIND::Group: {
        // The title sits on the frame line, as the design's group box has it.
        auto* group = new QGroupBox(this);
        group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                                            " margin-top: 0.6em; }"
                                            "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 3px; }"));
        control = group;
        break;
      }
      case KIND::Led: control = new CLedButton(this); break;
      case KIND::Label: control = new QLabel(this); break;
      case KIND::Value:
      case KIND::Status: {
        auto* value = new QLabel(this);
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        value->setAlignment(c.kind == KIND::Value ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        control = value;
        break;
      }
      case KIND::ColorValue: {
        auto* value = new CColorStatic(this);
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        value->setAlignment(Qt::AlignCenter);
        control = value;
        break;
      }
      case KIND::Progress: {
        auto* bar = new QProgressBar(this);
        bar->setTextVisible(false);
        control = bar;
        break;
      }
      // The list is kept in m_pList as well as in the map, because its own type is needed for rows
      // and grouping.
      case KIND::List: control = m_pList = new CListCtrl_Category_Groups(this); break;
    }
    control->setObjectName(QString::number(c.id));
    m_controls[c.id] = control;
  }
  // The button keeps its entry, connection and place in the layout; being hidden, it takes no room
  // in the row.
  Control(IDC_READ_ALL_BLUETOOTH)->hide();
  m_pList->SetSingleSelection(true);
  m_pList->SetRowDragging(true);
  connect(m_pList, &CListCtrl_Category_Groups::RowDragStarted, this, &CNadrDOVDlg::OnBeginDragList);

  connect(Button(IDC_TAV_CONNECT), &QPushButton::clicked, this, &CNadrDOVDlg::OnConnectTAV);
  connect(Button(IDC_KL2_CONNECT), &QPushButton::clicked, this, &CNadrDOVDlg::OnConnectKL2);
  connect(Button(IDC_DOV_CONNECT), &QPushButton::clicked, this, &CNadrDOVDlg::OnConnectDOV);
  connect(Button(IDC_TAV_UPDATE), &QPushButton::clicked, this, &CNadrDOVDlg::OnUpdateTAV);
  connect(Button(IDC_KL2_UPDATE), &QPushButton::clicked, this, &CNadrDOVDlg::OnUpdateKL2);
  connect(Button(IDC_DOV_UPDATE), &QPushButton::clicked, this, &CNadrDOVDlg::OnUpdateDOV);
  connect(Button(IDC_READ_ALL_USB), &QPushButton::clicked, this, &CNadrDOVDlg::OnReadAllUsb);
  connect(Button(IDC_READ_INDIVIDUALLY), &QPushButton::clicked, this, &CNadrDOVDlg::OnReadIndividually);
  connect(Button(IDC_READ_ALL_BLUETOOTH), &QPushButton::clicked, this, &CNadrDOVDlg::OnReadAllBluetooth);
}

void CNadrDOVDlg::OnInitDialog() {
  SetLabels();
  for (int id : {IDC_TAV_PROGRESS, IDC_KL2_PROGRESS, IDC_DOV_PROGRESS}) ResetBar(id);
  // Lamps get their image here, and only the update buttons are disabled: connecting is the one
  // action open to the user before a link exists.
  for (NADRUNIT unit : {NADRUNIT_DOV, NADRUNIT_KL2, NADRUNIT_TAV}) {
    Led(unit)->SetImage(GetDpiBitmapId(130), ScaleForDpi(16));
    // A unit starts as not connected: update disabled until a link is reported.
    Button(Section(unit).update)->setEnabled(false);
  }
  // Gives the coloured fields their normal colours before a first value arrives.
  for (int id : {IDC_DOV_VERSION, IDC_KL2_VERSION, IDC_TAV_VERSION, IDC_KL2_CALIBRATION, IDC_TAV_CALIBRATION,
                 IDC_DOV_CALIBRATION})
    SetAlert(id, false);

  // The width is scaled and cut to whole pixels: 150 at a scale of 1.25 is 187.5 and becomes 187.
  for (size_t column = 0; column < std::size(kColumns); ++column) {
    const COLUMNDEF& c = kColumns[column];
    m_pList->InsertColumn(static_cast<int>(column), c.text ? UiTextOfId(c.text) : QString(), c.alignment,
                          static_cast<int>(c.width * g_dDpiScale));
  }
  SetColumnsFromContent(m_pList->header());
  // The same grouping that OnDOVProjectData applies again after each added row.
  m_pList->GroupByColumn(1);

  const int side = ScaleForDpi(48);
  for (const auto& [id, pixmap] : kPictures) {
    auto* picture = static_cast<QLabel*>(Control(id));
    // The top-right picture is drawn at half the side of the section pictures, 24 instead of 48
    // pixels before scaling.
    picture->setPixmap(style()->standardIcon(pixmap).pixmap(id == IDC_TOP_PICTURE ? side / 2 : side));
  }

  LayOut();
}

void CNadrDOVDlg::SetLabels() {
  for (const CONTROLDEF& c : kControls) {
    // Controls without a caption string are skipped, so values and the status text already on show
    // are not overwritten.
    if (c.text1 == 0) continue;
    QWidget* control = Control(c.id);
    const QString text = Caption(c);
    // The widget's class picks the setter, not its KIND. A connect button gets its caption for an
    // unlinked unit here; ShowLinkState replaces it when a link is reported.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
      button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
      group->setTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
      label->setText(text);
  }
}

QWidget* CNadrDOVDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

CLedButton* CNadrDOVDlg::Led(NADRUNIT unit) const { return static_cast<CLedButton*>(Control(Section(unit).led)); }
// The checked cast yields nullptr when the id belongs to another kind of widget. ShowLinkState
// relies on this to tell coloured fields from plain labels.
CColorStatic* CNadrDOVDlg::ColorField(int id) const { return qobject_cast<CColorStatic*>(Control(id)); }
QProgressBar* CNadrDOVDlg::Progress(int id) const { return qobject_cast<QProgressBar*>(Control(id)); }
QPushButton* CNadrDOVDlg::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
QString CNadrDOVDlg::StatusText() const { return static_cast<QLabel*>(Control(IDC_STATUS))->text(); }

// ---- layout

void CNadrDOVDlg::LayOut() {
  // The read buttons in a row, the picture at the right end.
  auto* page = new QVBoxLayout(this);
  auto* readRow = new QHBoxLayout;
  for (int id : {IDC_READ_ALL_USB, IDC_READ_INDIVIDUALLY, IDC_READ_ALL_BLUETOOTH}) readRow->addWidget(Control(id));
  readRow->addStretch(1);
  readRow->addWidget(Control(IDC_TOP_PICTURE), 0, Qt::AlignTop);
  page->addLayout(readRow);

  // The three units in one grid, so that their columns line up: the lamp over each section;
  // beneath it the picture, the connect button over the progress bar, the captioned values one
  // under another, and the update button at the right edge.
  auto* group = static_cast<QGroupBox*>(Control(IDC_DOV_GROUP));
  auto* units = new QGridLayout(group);
  units->setVerticalSpacing(2);
  int row = 0;
  // Each section takes one row for the lamp and then one per value. The first has five values:
  // lamp in row 0, values in rows 1 to 5, so the second lamp is in row 6, its values in 7 to 9,
  // and the third lamp in row 10.
  for (const NADRPAGESECTION& section : kNadrPageSections) {
    units->addWidget(Control(section.led), row++, 0, 1, 5);
    // The row is remembered because picture, buttons and bar are placed relative to the section's
    // first value while row moves on.
    const int first = row;
    units->addWidget(Control(section.picture), first, 0, 2, 1, Qt::AlignTop);
    units->addWidget(Control(section.connect), first, 1);
    units->addWidget(Control(section.progress), first + 1, 1);
    units->addWidget(Control(section.update), first, 4, Qt::AlignTop);
    for (const auto& [label, value] : section.values) {
      units->addWidget(Control(label), row, 2);
      units->addWidget(Control(value), row++, 3);
    }
    // Connect button and progress bar fill two rows, so a section with fewer than two values would
    // otherwise let the next lamp overlap its bar.
    row = std::max(row, first + 2);
  }
  // Spare width goes to the value column, which keeps the update buttons at the right edge.
  units->setColumnStretch(3, 1);
  page->addWidget(group);

  page->addWidget(m_pList, 1);
  // The status line wraps its long texts; the bar beside it takes a third of the row.
  auto* statusRow = new QHBoxLayout;
  auto* status = static_cast<QLabel*>(Control(IDC_STATUS));
  status->setWordWrap(true);
  statusRow->addWidget(status, 2);
  statusRow->addWidget(Control(IDC_BOTTOM_PROGRESS), 1);
  page->addLayout(statusRow);

  // Values as wide as a device id at least, so the columns keep still while values come and go,
  // and as high as their text beside the taller buttons.
  const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000"));
  for (const NADRPAGESECTION& section : kNadrPageSections)
    for (const auto& [label, value] : section.values) {
      Control(value)->setMinimumWidth(valueWidth);
      Control(value)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

  // The keyboard walks the controls in the order of the table, whichever widget holds them.
  std::vector<QWidget*> order;
  // Explicit, because the controls now have different parents and were not placed in table order.
  // Each table entry must have its widget by now.
  for (const CONTROLDEF& c : kControls) order.push_back(Control(c.id));
  ChainTabOrder(order);
}

void CNadrDOVDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape neither press a default button nor close the window around the page.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Accepting the event stops it from travelling on to the parent widgets, where a dialog would
    // act on it.
    case Qt::Key_Escape: event->accept(); return;
    default: QWidget::keyPressEvent(event);
  }
}

// ---- display

void CNadrDOVDlg::SetStatus(const QString& text) { static_cast<QLabel*>(Control(IDC_STATUS))->setText(text); }

// The id must name a ColorValue field, since the result of ColorField is used unchecked. The
// normal colours are read from the application palette on each call, so they follow a palette that
// has changed since.
void CNadrDOVDlg::SetAlert(int id, bool alert) {
  CColorStatic* field = ColorField(id);
  const QPalette& palette = QApplication::palette();
  field->SetTextColor(alert ? QColor(Qt::white) : palette.color(QPalette::WindowText));
  field->SetBackgroundColor(alert ? QColor(kAlertBackground) : palette.color(QPalette::Button));
  field->update();
}

// Undoes ShowWaitingMarquee: an empty palette drops the red highlight and the 0 to 100 range stops
// the marquee. The value is left alone; callers that want an empty bar set it to 0 themselves.
void CNadrDOVDlg::ResetBar(int id) {
  QProgressBar* bar = Progress(id);
  bar->setPalette(QPalette());
  bar->setRange(0, 100);
}

// An enable value of 0 marks the unit busy and locks both buttons; any other value ends the busy
// state. The busy flag kept here is what ShowLinkState and ConnectUnit ask later.
void CNadrDOVDlg::ShowEnabled(NADRUNIT unit, LPARAM enable) {
  m_units.SetBusy(unit, enable == 0);
  const UNITSECTION& s = Section(unit);
  Button(s.connect)->setEnabled(enable != 0);
  Button(s.update)->setEnabled(enable != 0);
}

void CNadrDOVDlg::ShowLinkState(NADRUNIT unit, LPARAM connected) {
  const UNITSECTION& s = Section(unit);
  CLedButton* led = Led(unit);
  const int state = connected != 0 ? 1 : 0;
  m_units.SetLinked(unit, state != 0);
  // Buttons change only when the state differs from the lamp, so a repeated report of the same
  // state does not undo what ShowEnabled has set. The link flag in m_units and the caption are
  // written every time.
  if (state != led->GetLedState()) {
    // A link lost while the unit is busy leaves the connect button locked; ShowEnabled frees it
    // when the job lets go.
    Button(s.connect)->setEnabled(state != 0 || !m_units.IsBusy(unit));
    Button(s.update)->setEnabled(state != 0);
    led->SetLedState(state);
  }
  Button(s.connect)->setText(UiTextOfId(state ? 106 : 146));
  // During a read-all sequence the values stay, since in mode 2 the units are plugged in one after
  // another and what was read from an unplugged one should remain visible. Outside a sequence the
  // fields, their alert colours and the bar are reset.
  if (state == 0 && m_nReadAllMode == 0) {
    for (int id : s.cleared) {
      if (CColorStatic* field = ColorField(id)) {
        field->clear();
        SetAlert(id, false);
      } else {
        static_cast<QLabel*>(Control(id))->clear();
      }
    }
    Progress(s.progress)->setValue(0);
  }
}

void CNadrDOVDlg::ShowDeviceInfo(NADRUNIT unit, LPARAM read) {
  // Nothing was read, so the fields keep what they show.
  if (read == 0) return;
  const UNITSECTION& s = Section(unit);
  QDateTime calibrated;
  switch (unit) {
    case NADRUNIT_DOV:
      static_cast<QLabel*>(Control(s.id))->setText(m_units.m_DOV.GetDeviceIdText());
      static_cast<QLabel*>(Control(IDC_DOV_MEMORY))->setText(PrintfFixedForUser(m_units.m_DOV.GetMemorySize(), 2) + QStringLiteral(" GB"));
      static_cast<QLabel*>(Control(IDC_DOV_BATTERY))
          ->setText(PrintfFixedForUser(m_units.m_DOV.GetBatteryCapacity(), 2) + QStringLiteral(" Ah"));
      calibrated = m_units.m_DOV.GetCalibrationDate();
      break;
    case NADRUNIT_KL2: {
      static_cast<QLabel*>(Control(s.id))->setText(m_units.m_KL2.GetDeviceIdText());
      const auto& p = m_units.m_KL2.m_Params;
      const int offset = CVR3Device::kCalibrationDayOffset;
      // Three consecutive parameters hold day, month and year since 2000: the values 5, 3 and 21
      // give 5 March 2021.
      const QDate date(2000 + p[offset + 2], p[offset + 1], p[offset]);
      calibrated = LocalMidnight(date);
      break;
    }
    default:
      static_cast<QLabel*>(Control(s.id))->setText(m_units.m_TAV.GetDeviceIdText());
      calibrated = m_units.m_TAV.GetCalibrationDate();
      break;
  }
  // Without a valid date the calibration field keeps its text and colour; identification, memory
  // and battery have already been updated.
  if (!calibrated.isValid()) return;
  ColorField(s.calibration)->setText(UiDateText(calibrated.date()));
  // The alert depends on the local time now and the allowed number of days in g_nDefaultCalibDays,
  // so it is decided when the information arrives and is not refreshed later by itself.
  SetAlert(s.calibration, NadrCalibrationExpired(calibrated, CurrentLocalDateTime(), g_nDefaultCalibDays));
}

void CNadrDOVDlg::ShowVersion(NADRUNIT unit, WPARAM word) {
  const int id = Section(unit).version;
  const std::optional<double> version = NadrVersionOfWord(word);
  // A version that was not read shows as such, and as calling for attention.
  ColorField(id)->setText(version ? QStringLiteral("V ") + PrintfFixed(*version, 2) : QStringLiteral("-"));
  // The test for a missing version must come first, because reading the value of an empty optional
  // is undefined.
  SetAlert(id, !version || NadrFirmwareOutdated(unit, *version));
}

void CNadrDOVDlg::SetProgress(NADRUNIT unit, LPARAM percent) {
  // QProgressBar ignores a value outside its range, so without the clamp a report of 105 would
  // leave the bar where it was instead of full.
  Progress(Section(unit).progress)->setValue(static_cast<int>(std::clamp<LPARAM>(percent, 0, 100)));
}

void CNadrDOVDlg::ShowFirmwareResult(NADRUNIT unit, bool ok) {
  SetStatus(QString());
  if (ok)
    ShowMessageBox(this, UiTextOfId(215), UiTextOfId(216), MB_OK | MB_ICONINFORMATION);
  else
    ShowMessageBox(this, UiTextOfId(217), UiTextOfId(182), MB_OK | MB_ICONERROR);
  // After success and failure alike the unit is shown as not connected, and the user connects
  // again to go on.
  ShowLinkState(unit, 0);
  // ShowLinkState leaves the bar alone during a read-all sequence, so it is emptied here as well.
  // The sensor unit's bar is emptied by OnKL2TransferEnd.
  if (unit != NADRUNIT_KL2) Progress(Section(unit).progress)->setValue(0);
}

LRESULT CNadrDOVDlg::OnStatusText(PROGRAMMESSAGE& msg) {
  // A code without a text leaves the status line as it is, unless refused names come with the
  // message; these then take the place of the code's text.
  std::optional<QString> text = NadrStatusText(msg.wParam);
  // Names the listing refused come with the message that ends it and stay in the line.
  if (const QStringList* refused = msg.Payload<QStringList>(); refused != nullptr && !refused->isEmpty())
    text = QString(UiTextOfId(804)).replace(QLatin1String("%s"), refused->join(QLatin1String(", ")));
  if (text) SetStatus(*text);
  return 0;
}

// ---- project listing

LRESULT CNadrDOVDlg::OnDOVProjectData(PROGRAMMESSAGE& msg) {
  // The payload is the project's folder name; a message without one is ignored before a record is
  // made.
  const std::optional<QString> d = msg.TakePayload<QString>();
  if (!d) return 0;
  // The record stays in the array even when no row shows it.
  m_arrRows.push_back(NADRMEASLISTITEM{});
  // This reference holds only until the next push_back, which may move the records. That is why
  // rows store an index and not a pointer.
  NADRMEASLISTITEM& record = m_arrRows.back();
  record.strFolder = *d;
  const auto index = static_cast<std::intptr_t>(m_arrRows.size() - 1);

  const std::optional<CNadrMeasurementFolder> folder = CNadrMeasurementFolder::Temporary(g_strNADRFolder, *d);
  NADRROWTEXTS texts;
  // BuildNadrProjectRow fills both the record and the texts. When it fails, or the folder name
  // gives no folder, the listing simply goes on with the next project.
  if (!folder || !BuildNadrProjectRow(*folder, record, texts)) return 0;

  const int row = m_pList->InsertItem(m_pList->GetItemCount(), texts[NADRCOL_DATE]);
  for (int column = NADRCOL_PROJECT; column < NADRCOL_COUNT; ++column)
    m_pList->SetItemText(row, column, texts[static_cast<std::size_t>(column)]);
  // Row numbers may change as the list is grouped or rows are deleted; the item data keeps the way
  // back to the record.
  m_pList->SetItemData(row, index);
  // A row added to a grouped list stands outside the groups until it is grouped again.
  m_pList->GroupByColumn(NADRCOL_PROJECT);
  return 0;
}

LRESULT CNadrDOVDlg::OnDOVConnectNext(WPARAM wParam, LPARAM) {
  if (wParam != 0) {
    // The test-control unit could not be identified: nothing was listed.
    m_pList->setEnabled(true);
    // Inside a sequence the failure has to end the whole sequence; otherwise a box naming the unit
    // is enough.
    if (m_bReadAllRunning)
      FailReadAll(NADRUNIT_DOV);
    else
      ShowUnitNoAnswer(NADRUNIT_DOV, LinkPlaceText(m_units.m_DOV));
    return 0;
  }
  // A new listing starts a new round, so results of earlier sync steps must not count as done.
  m_steps.bSyncDone[NADRUNIT_TAV] = false;
  m_steps.bSyncDone[NADRUNIT_KL2] = false;
  // In a sequence step 4 decides which units are needed and connects them, so the part below is
  // for a single connect command.
  if (m_nReadAllMode != 0) {
    ReadAllStep(4);
    return 0;
  }
  const NADRREQUIREDUNITS required = NadrRequiredUnits(m_arrRows);
  const std::pair<NADRUNIT, bool> units[] = {{NADRUNIT_KL2, required.bSensorUnit}, {NADRUNIT_TAV, required.bLoadDevice}};
  for (const auto& [unit, needed] : units) {
    if (!needed) {
      // A unit that no record needs counts as done at once, or the matching would wait for an end
      // message that no job will send.
      m_steps.bSyncDone[unit] = true;
      continue;
    }
    // The sync step is started whether or not the unit is linked; the red marquee tells the user
    // that it still has to be connected.
    if (Led(unit)->GetLedState() == 0) ShowWaitingMarquee(Section(unit).progress);
    StartSync(unit);
  }
  // Covers the case that neither unit is needed: no sync job runs then, so no end message would
  // lead on to the matching.
  OnSyncDone();
  return 0;
}


void CNadrDOVDlg::ShowWaitingMarquee(int id) {
  QProgressBar* bar = Progress(id);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
  bar->setPalette(palette);
  // QProgressBar shows a running marquee when minimum and maximum are both 0. It stays until
  // ResetBar restores the range.
  bar->setRange(0, 0);  // a running marquee
}


LRESULT CNadrDOVDlg::OnKL2TransferEnd(WPARAM, LPARAM) {
  Progress(IDC_KL2_PROGRESS)->setValue(0);
  SetStatus(QString());
  return 0;
}

LRESULT CNadrDOVDlg::OnKL2FirmwareWriting(WPARAM, LPARAM) {
  SetStatus(UiTextOfId(214));
  return 0;
}

LRESULT CNadrDOVDlg::OnDOVTimeLeft(WPARAM, LPARAM lParam) {
  SetStatus(CTAVDlg::TimeLeftText(static_cast<unsigned>(lParam)));
  return 0;
}

// ---- commands

void CNadrDOVDlg::OnConnectTAV() {
  // A connect command leaves read-all mode, so that a link lost afterwards clears the fields
  // again.
  m_nReadAllMode = 0;
  // The lamp makes the button a toggle: lit, the click disconnects; dark, it connects.
  if (Led(NADRUNIT_TAV)->GetLedState() != 0) {
    if (m_units.IsThreadRunning(NADRUNIT_TAV)) return;  // its job holds the link
    m_units.DisconnectTAV();
    return;
  }
  // Locked at once, so a second click cannot start another connect before the job's own messages
  // set the button.
  Button(IDC_TAV_CONNECT)->setEnabled(false);
  // Ends a waiting marquee that the test-control unit's listing may have started for this unit.
  ResetBar(IDC_TAV_PROGRESS);
  ConnectUnit(NADRUNIT_TAV);
}

void CNadrDOVDlg::OnConnectKL2() {
  m_nReadAllMode = 0;
  // Same course as OnConnectTAV, with the sensor unit closed by CloseKL2.
  if (Led(NADRUNIT_KL2)->GetLedState() != 0) {
    if (m_units.IsThreadRunning(NADRUNIT_KL2)) return;  // its job holds the link
    m_units.CloseKL2();
    return;
  }
  Button(IDC_KL2_CONNECT)->setEnabled(false);
  ResetBar(IDC_KL2_PROGRESS);
  ConnectUnit(NADRUNIT_KL2);
}

void CNadrDOVDlg::OnConnectDOV() {
  m_nReadAllMode = 0;
  if (Led(NADRUNIT_DOV)->GetLedState() != 0) {
    if (m_units.IsThreadRunning(NADRUNIT_DOV)) return;  // its job holds the link
    m_units.DisconnectDOV();
    // The other units' waiting marquees end with the test-control unit's session.
    ResetBar(IDC_TAV_PROGRESS);
    ResetBar(IDC_KL2_PROGRESS);
    m_pList->setEnabled(true);
    return;
  }
  Button(IDC_DOV_CONNECT)->setEnabled(false);
  // The list is locked while it is filled; OnDOVConnectNext unlocks it on failure, and ConnectUnit
  // does so when no job starts.
  m_pList->setEnabled(false);
  // The listing builds the rows and their records from scratch.
  m_pList->DeleteAllItems();
  // Emptied along with the rows, whose item data would otherwise point at records that are gone.
  m_arrRows.clear();
  ConnectUnit(NADRUNIT_DOV);
}

void CNadrDOVDlg::ConnectUnit(NADRUNIT unit) {
  // A unit that is busy or runs a job is refused without a word: its job holds its section.
  const bool refused = m_units.IsBusy(unit) || m_units.IsThreadRunning(unit);
  bool started = false;
  switch (unit) {
    case NADRUNIT_TAV: started = m_units.ConnectTAV(TAV_FIND_HID_THEN_BLUETOOTH); break;
    case NADRUNIT_KL2: started = m_units.ConnectKL2(TAV_FIND_HID_THEN_BLUETOOTH); break;
    default: started = m_units.ConnectDOV(TAV_FIND_HID_THEN_BLUETOOTH); break;
  }
  // A started job reports its own outcome by messages. Only a search that found nothing is left to
  // be told here.
  if (started || refused) return;
  if (unit == NADRUNIT_DOV) m_pList->setEnabled(true);
  ShowUnitNoAnswer(unit, SearchedPlacesText(m_units.Link(unit).m_LastSearch));
}

void CNadrDOVDlg::ShowUnitNoAnswer(NADRUNIT unit, const QString& places) {
  // The status line takes the first line of the text only; the box shows it whole.
  SetStatus(NadrUnitNoAnswerText(unit, places).section(QLatin1Char('\n'), 0, 0));
  ShowMessageBox(this, NadrUnitNoAnswerText(unit, places), UiTextOfId(182), MB_OK | MB_ICONWARNING);
}

void CNadrDOVDlg::OnUpdateTAV() { RunUpdate(NADRUNIT_TAV); }
void CNadrDOVDlg::OnUpdateKL2() { RunUpdate(NADRUNIT_KL2); }
void CNadrDOVDlg::OnUpdateDOV() { RunUpdate(NADRUNIT_DOV); }

// Claims the unit, checks whether an update is on offer and asks the user. Each way out that does
// not start the update thread must release the claim, or the unit would stay locked.
void CNadrDOVDlg::RunUpdate(NADRUNIT unit) {
  // Both flags stay set from here until the update thread ends (or the command ends without
  // one), so that no connect or other job reaches the unit in between.
  if (!m_units.ClaimForUpdate(unit)) {
    ShowMessageBox(this, QStringLiteral("%1\n\n%2").arg(UiTextOfId(390), UiTextOfId(391)), UiTextOfId(182),
                   MB_OK | MB_ICONWARNING);
    return;
  }
  const CNadrUnits::UPDATECHECK check = m_units.CheckUpdate(unit);
  // This connection cannot be used for the update, so it ends before a version is looked at.
  if (check.bOverCom) {
    ShowMessageBox(this, UiTextOfId(218), UiTextOfId(182), MB_OK | MB_ICONERROR);
    m_units.Release(unit);
    return;
  }
  // An unread sensor-unit version is only reported; the offer below is still decided by bOffer.
  if (unit == NADRUNIT_KL2 && check.fVersion < 0.0f)
    ShowMessageBox(this, UiTextOfId(219), UiTextOfId(182), MB_OK | MB_ICONERROR);
  if (check.bOffer) {
    if (ShowMessageBox(this, UiTextOfId(221), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONWARNING) == IDYES) {
      m_units.StartUpdate(unit);
      // The claim is kept on purpose: it now belongs to the running update.
      return;
    }
  } else {
    ShowMessageBox(this, UiTextOfId(220), UiTextOfId(116), MB_OK | MB_ICONINFORMATION);
  }
  // Reached when the user answers No or Cancel and when there was nothing to offer.
  m_units.Release(unit);
}

// ---- the main window's close check

bool CNadrDOVDlg::IsBusy(int i) const {
  // The range is tested before the cast; an index outside it counts as not busy.
  return i >= 0 && i < NADRUNIT_COUNT && m_units.IsThreadRunning(static_cast<NADRUNIT>(i));
}

void CNadrDOVDlg::CloseConnection(int i) {
  // IsBusy is also false for an index out of range, so the range is tested again here. A unit
  // whose job runs is left alone, because the job is using the link.
  if (!IsBusy(i) && i >= 0 && i < NADRUNIT_COUNT) {
    switch (static_cast<NADRUNIT>(i)) {
      case NADRUNIT_TAV:
        if (m_units.m_TAV.IsOpen()) m_units.DisconnectTAV();
        break;
      case NADRUNIT_KL2:
        if (m_units.m_KL2.IsOpen()) m_units.CloseKL2();
        break;
      default:
        if (m_units.m_DOV.IsOpen()) m_units.DisconnectDOV();
        break;
    }
  }
}
