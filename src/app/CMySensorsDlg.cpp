/*
 * Fills a grouped list with one row per sensor from a snapshot of the shared registry, and ties
 * each row to its sensor by the registry index kept as item data. Painting and the warning button
 * both go through that index to the live registry, not to the snapshot. The constructor has to
 * create the columns before it fills the rows. A close request changes nothing here: it goes back
 * to the main window, which removes the tab and deletes this widget.
 */
#include "app/CMySensorsDlg.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "core/AppGlobals.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "controls/ColumnWidths.h"
#include "core/LanguageStrings.h"
#include "core/SensorRegistry.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "core/PrintfNumber.h"

namespace {
// UI strings.
constexpr int kIdDeviceHeader = 123;
constexpr int kIdModel = 166;
constexpr int kIdSerial = 158;
constexpr int kIdVersion = 356;
constexpr int kIdLastCalibration = 167;
constexpr int kIdWarningOn = 456;
constexpr int kIdNextCalibration = 457;
constexpr int kIdYes = 259;
constexpr int kIdNo = 260;
constexpr int kIdWeeks = 458;
constexpr int kIdWeek = 459;
constexpr int kIdTurnWarningOff = 460;
constexpr int kIdAccSensor = 270;
constexpr int kIdEvaluationUnit = 465;
constexpr int kIdPressureSensor = 466;
constexpr int kIdLoadSensor = 467;

// The fraction is cut off, not rounded: at 120 dpi the scale is 1.25, and 150 becomes 187.
int Scaled(int pixels) { return static_cast<int>(pixels * g_dDpiScale); }

QString WarningText(bool warn) { return UiTextOfId(warn ? kIdYes : kIdNo); }

// The warning period in weeks, from the profile.
int CalibWarningWeeks() { return QSettings().value(QStringLiteral("SensorHandling/CalibWarningWeeks"), 4).toInt(); }
}  // namespace

CMySensorsDlg::CMySensorsDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CMySensorsDlg"));
  m_pWarningButton = new QPushButton(UiTextOfId(kIdTurnWarningOff), this);
  // Inside a dialog a focused push button would otherwise become the default button and take Enter
  // from the main window's OK.
  m_pWarningButton->setAutoDefault(false);
  m_List = new CListCtrl_Category_Groups(this);

  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pWarningButton);
  layout->addLayout(buttons);
  layout->addWidget(m_List, 1);

  struct COLUMN {
    int nHeaderId;
    Qt::Alignment alignment;
    int nWidth;
  };
  // The order must match the kCol constants of the header, because the columns are numbered from 0
  // in this order and the cells are written by those constants.
  const COLUMN columns[] = {
      {kIdDeviceHeader, Qt::AlignLeft, 150},    {kIdModel, Qt::AlignLeft, 150},
      {kIdSerial, Qt::AlignHCenter, 80},        {kIdVersion, Qt::AlignHCenter, 50},
      {kIdLastCalibration, Qt::AlignLeft, 150}, {kIdWarningOn, Qt::AlignHCenter, 150},
      {kIdNextCalibration, Qt::AlignHCenter, 150},
  };
  int index = 0;
  for (const COLUMN& column : columns) {
    m_List->InsertColumn(index++, UiTextOfId(column.nHeaderId), column.alignment, Scaled(column.nWidth));
  }
  // The columns as wide as their headings and entries: the whole list fits a narrow tab.
  SetColumnsFromContent(m_List->header());
  m_List->SetRowTextColorFunction([this](int row) { return RowColor(row); });
  connect(m_pWarningButton, &QPushButton::clicked, this, &CMySensorsDlg::OnTurnWarningOff);

  // The device kind stands in its group's header, which spans the row: its rows leave that
  // column blank, and the list fits the right pane of a laptop screen.
  m_List->SetGroupTextInHeaderOnly(true);
  m_List->GroupByColumn(kColDevice);
  FillSensorList();
}

CMySensorsDlg::~CMySensorsDlg() = default;

// A code without a case, such as 13, gives an empty text; FillSensorList still adds a row for that
// sensor.
QString CMySensorsDlg::DeviceGroupText(int type) {
  switch (type) {
    case 1: case 2: case 12: case 15: return UiTextOfId(kIdAccSensor);
    case 3: case 4: case 9: return UiTextOfId(kIdEvaluationUnit);
    case 5: case 6: case 7: case 8: case 10: case 16: return UiTextOfId(kIdLoadSensor);
    case 11: return UiTextOfId(kIdPressureSensor);
    default: return QString();
  }
}

// Minus one also takes the singular, while 0 takes the plural text.
QString CMySensorsDlg::WeeksText(int weeks) {
  return QStringLiteral("%1 %2").arg(weeks).arg(UiTextOfId(weeks == 1 || weeks == -1 ? kIdWeek : kIdWeeks));
}

// The overdue test must come first, since a negative number is also within the warning period.
// With a period of 4, -1 is red, 0 to 4 are orange and 5 is black.
QColor CMySensorsDlg::WeeksColor(int weeks, int warningWeeks) {
  if (weeks < 0) return QColor(237, 28, 36);
  if (weeks <= warningWeeks) return QColor(255, 128, 0);
  return QColor(0, 0, 0);
}

// Rows are appended without clearing the list, so a second call would list every sensor again.
void CMySensorsDlg::FillSensorList() {
  // The position in this copy also serves as the registry index for the name, serial and version
  // lookups below.
  const std::vector<SENSORREPORTITEM> sensors = g_arrSensors.Snapshot();
  for (int i = 0; i < static_cast<int>(sensors.size()); ++i) {
    const SENSORREPORTITEM& sensor = sensors[static_cast<std::size_t>(i)];
    const int row = m_List->InsertItem(m_List->GetItemCount(), DeviceGroupText(sensor.type));
    m_List->SetItemData(row, i);
    m_List->SetItemText(row, kColModel, GetSensorModelName(g_arrSensors, i));
    m_List->SetItemText(row, kColSerial, GetSensorShortSerial(g_arrSensors, i));
    m_List->SetItemText(row, kColVersion, GetSensorVersion(g_arrSensors, i));
    const QDateTime calibrated = sensor.calibDate;
    // A sensor without a valid calibration date gets a blank cell.
    m_List->SetItemText(row, kColLastCalibration,
                        calibrated.isValid() ? UiDateText(calibrated.date()) : QString());
    m_List->SetItemText(row, kColWarning, WarningText(sensor.bWarn));
    m_List->SetItemText(row, kColNextCalibration, WeeksText(sensor.weeksTillCalib));
  }
  // The device kind stands in its group's header, which spans the row: its rows leave that
  // column blank, and the list fits the right pane of a laptop screen.
  m_List->SetGroupTextInHeaderOnly(true);
  m_List->GroupByColumn(kColDevice);
}

// Read at every paint, so that a changed warning period shows at the next repaint.
QColor CMySensorsDlg::RowColor(int row) const {
  const int index = static_cast<int>(m_List->GetItemData(row));
  // An index the registry no longer holds counts as 0 weeks, which shows orange with the default
  // period of 4.
  const std::optional<SENSORREPORTITEM> sensor = g_arrSensors.GetAt(index);
  return WeeksColor(sensor ? sensor->weeksTillCalib : 0, CalibWarningWeeks());
}

// Each ticked sensor is flipped on its own, so a mixed selection swaps its states. The ticks stay
// set, and a second click restores the former states.
void CMySensorsDlg::OnTurnWarningOff() {
  for (int row = 0; row < m_List->GetItemCount(); ++row) {
    if (!m_List->GetCheck(row)) continue;
    const int index = static_cast<int>(m_List->GetItemData(row));
    bool warn = false;
    // The new state is carried out through warn, so that the cell shows what was stored; when
    // Modify fails, the row keeps its text.
    if (!g_arrSensors.Modify(index, [&warn](SENSORREPORTITEM& sensor) {
          sensor.bWarn = !sensor.bWarn;
          warn = sensor.bWarn;
        })) {
      continue;
    }
    m_List->SetItemText(row, kColWarning, WarningText(warn));
  }
}

// Both parameters, the tab's control id and the pane handle, must go back unchanged: the main
// window ignores the answer if either is zero.
LRESULT CMySensorsDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
