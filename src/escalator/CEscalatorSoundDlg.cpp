/*
 * Lets the user view and edit one escalator sound file: instruments, measuring positions, sound
 * levels and the method that decides which level columns the table has. The constructor builds the
 * widgets, and OnInitDialog loads the file and fills them; until that load succeeds the edit
 * handlers and the save do nothing. m_file is the working copy: table and number edits are written
 * to it at once, while the instrument texts are copied into it when saving. Changing the method
 * rebuilds the table, and changed levels or numbers decide the two warnings anew. Closing asks
 * about unsaved changes before it answers the main window.
 */
#include "escalator/CEscalatorSoundDlg.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "controls/CColorStatic.h"
#include "controls/ColumnWidths.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "escalator/CListCtrlTimEx.h"
#include "escalator/EscalatorCampaignTexts.h"
#include "escalator/EscalatorSoundCheck.h"
#include "escalator/EscalatorSoundPicture.h"
#include "escalator/EscalatorSoundValues.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"

namespace {

using namespace escalatortext;
using SoundDlg = CEscalatorSoundDlg;

// Chooses the widget class that BuildControls creates. Warning is a CColorStatic, because
// OnInitDialog gives those two texts their own colour.
enum class SOUNDCTRL { Group, Edit, Label, Radio, Warning, Button };

// A control of the tab, in the order of creation, which is the order of the tab key.
struct SOUNDCONTROL {
  int id;
  SOUNDCTRL kind;
};

// BuildControls keeps the label with this id in m_pCountPrefix and not in m_controls, so
// Control(0) returns null.
constexpr int kSoundCountPrefixId = 0;  // the "n=" text has no id of its own

// The instruments at the top; below them the picture with the position count, K2A, the
// uncertainty and the methods beside it; then the table and Save.
constexpr SOUNDCONTROL kSoundControls[] = {
    {SoundDlg::IDC_INSTRUMENT_GROUP, SOUNDCTRL::Group},
    {SoundDlg::IDC_RQ_COLUMN, SOUNDCTRL::Label},
    {SoundDlg::IDC_ISO11201_COLUMN, SOUNDCTRL::Label},
    {SoundDlg::IDC_ISO11205_COLUMN, SOUNDCTRL::Label},
    {SoundDlg::IDC_MANUFACTURER_LABEL, SOUNDCTRL::Label},
    {SoundDlg::IDC_SERIAL_LABEL, SOUNDCTRL::Label},
    {SoundDlg::IDC_CALIBRATION_LABEL, SOUNDCTRL::Label},
    {SoundDlg::IDC_VERSION_LABEL, SOUNDCTRL::Label},
    {SoundDlg::IDC_RQ_MANUFACTURER, SOUNDCTRL::Edit},
    {SoundDlg::IDC_RQ_SERIAL, SOUNDCTRL::Edit},
    {SoundDlg::IDC_RQ_CALIBRATION, SOUNDCTRL::Edit},
    {SoundDlg::IDC_RQ_VERSION, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11201_MANUFACTURER, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11201_SERIAL, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11201_CALIBRATION, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11201_VERSION, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11205_MANUFACTURER, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11205_SERIAL, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11205_CALIBRATION, SOUNDCTRL::Edit},
    {SoundDlg::IDC_ISO11205_VERSION, SOUNDCTRL::Edit},
    {SoundDlg::IDC_POSITIONS_LABEL, SOUNDCTRL::Label},
    {kSoundCountPrefixId, SOUNDCTRL::Label},
    {SoundDlg::IDC_POSITION_COUNT, SOUNDCTRL::Edit},
    {SoundDlg::IDC_INDICATOR_LABEL, SOUNDCTRL::Label},
    {SoundDlg::IDC_K2A_LABEL, SOUNDCTRL::Label},
    {SoundDlg::IDC_INDICATOR_K2A, SOUNDCTRL::Edit},
    {SoundDlg::IDC_K2A_UNIT, SOUNDCTRL::Label},
    {SoundDlg::IDC_K2A_WARNING, SOUNDCTRL::Warning},
    {SoundDlg::IDC_UNCERTAINTY_LABEL, SOUNDCTRL::Label},
    {SoundDlg::IDC_UNCERTAINTY, SOUNDCTRL::Edit},
    {SoundDlg::IDC_UNCERTAINTY_UNIT, SOUNDCTRL::Label},
    {SoundDlg::IDC_RIDE_QUALITY_RADIO, SOUNDCTRL::Radio},
    {SoundDlg::IDC_EMISSION_GROUP, SOUNDCTRL::Group},
    {SoundDlg::IDC_ISO11201_RADIO, SOUNDCTRL::Radio},
    {SoundDlg::IDC_ISO11205_RADIO, SOUNDCTRL::Radio},
    {SoundDlg::IDC_NOT_APPLICABLE_WARNING, SOUNDCTRL::Warning},
    {SoundDlg::IDC_SAVE, SOUNDCTRL::Button},
};

// The instrument edits with their items, in the order Save copies them.
struct SOUNDINSTRUMENTEDIT {
  int id;
  // A pointer to member lets one table drive the loading, the saving and the layout of the
  // instrument edits.
  CTMLItemStringEx CTMLFileEscalatorSound::*item;
};
// The order also fixes the layout: four entries per instrument, in the order of the row labels.
// BuildLayout takes row i % 4 + 1 and column i / 4 + 1, so entry 6, the ISO 11201 calibration,
// lands in row 3, column 2. An entry added or moved here shifts the edits behind it.
constexpr std::array<SOUNDINSTRUMENTEDIT, 12> kSoundInstrumentEdits = {{
    {SoundDlg::IDC_RQ_MANUFACTURER, &CTMLFileEscalatorSound::m_RQDeviceManufacturer},
    {SoundDlg::IDC_RQ_SERIAL, &CTMLFileEscalatorSound::m_RQDeviceSerial},
    {SoundDlg::IDC_RQ_CALIBRATION, &CTMLFileEscalatorSound::m_RQDeviceLastCalib},
    {SoundDlg::IDC_RQ_VERSION, &CTMLFileEscalatorSound::m_RQDeviceVersion},
    {SoundDlg::IDC_ISO11201_MANUFACTURER, &CTMLFileEscalatorSound::m_ISO11201DeviceManufacturer},
    {SoundDlg::IDC_ISO11201_SERIAL, &CTMLFileEscalatorSound::m_ISO11201DeviceSerial},
    {SoundDlg::IDC_ISO11201_CALIBRATION, &CTMLFileEscalatorSound::m_ISO11201DeviceLastCalib},
    {SoundDlg::IDC_ISO11201_VERSION, &CTMLFileEscalatorSound::m_ISO11201DeviceVersion},
    {SoundDlg::IDC_ISO11205_MANUFACTURER, &CTMLFileEscalatorSound::m_ISO11205DeviceManufacturer},
    {SoundDlg::IDC_ISO11205_SERIAL, &CTMLFileEscalatorSound::m_ISO11205DeviceSerial},
    {SoundDlg::IDC_ISO11205_CALIBRATION, &CTMLFileEscalatorSound::m_ISO11205DeviceLastCalib},
    {SoundDlg::IDC_ISO11205_VERSION, &CTMLFileEscalatorSound::m_ISO11205DeviceVersion},
}};

constexpr int kSoundLoadFlags = -1;

// Scales a design width to the screen and cuts the fraction off: 50 at a scale of 1.25 is 62.5 and
// gives 62.
int SoundPixels(int width) { return static_cast<int>(width * g_dDpiScale); }

// A stored level; a missing one counts as 0.
double SoundCellValue(const CTMLItemDoubleArrayEx& array, int index) { return array.IsValid() ? array.GetAt(index) : 0.0; }

// The direction above the kind: the long headings of a level column take two lines, so that
// the table fits a narrow pane.
QString SoundLevelHeading(const QString& direction, const QString& kind) {
  // Both texts are replaced in one call, so a percent sign inside the first is not taken for a
  // place marker.
  return QStringLiteral("%1\n%2 [dB(A)]").arg(direction, kind);
}

}  // namespace

CEscalatorSoundDlg::CEscalatorSoundDlg(const MEASUREMENTREF& request, QWidget* parent)
    : QWidget(parent), m_measurement(request) {
  // Only the widgets are made here; the file is not read before OnInitDialog.
  BuildControls();
}

CEscalatorSoundDlg::~CEscalatorSoundDlg() = default;

QWidget* CEscalatorSoundDlg::Control(int id) const {
  // An unknown id gives null. The tab's own code mostly uses the result unchecked, so an id used
  // there must be in kSoundControls or be the list's.
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

bool CEscalatorSoundDlg::IsWarningShown(int id) const {
  const QWidget* warning = Control(id);
  // isHidden reports the warning's own state. isVisible would also be false while the tab itself
  // is not on screen.
  return warning != nullptr && !warning->isHidden();
}

int CEscalatorSoundDlg::Method() const {
  // -1 stands for a file without a valid method; ShowSoundFile then falls back to ride quality.
  return m_file.m_SoundLevelMethod.IsValid() ? m_file.m_SoundLevelMethod.Get() : -1;
}

// ---- controls

void CEscalatorSoundDlg::BuildControls() {
  // The ride quality radio and the two emission radios end up under different parents, and Qt
  // makes radio buttons exclusive by themselves only among siblings. This group makes all three
  // exclude each other.
  m_pMethods = new QButtonGroup(this);
  m_pMethods->setExclusive(true);
  for (const SOUNDCONTROL& c : kSoundControls) {
    QWidget* control = nullptr;
    switch (c.kind) {
      case SOUNDCTRL::Group: control = new QGroupBox(this); break;
      case SOUNDCTRL::Edit: control = new QLineEdit(this); break;
      case SOUNDCTRL::Label: control = new QLabel(this); break;
      case SOUNDCTRL::Radio: control = new QRadioButton(this); break;
      case SOUNDCTRL::Warning: control = new CColorStatic(this); break;
      case SOUNDCTRL::Button: control = new QPushButton(this); break;
    }
    control->setObjectName(QStringLiteral("sound%1").arg(c.id));
    if (c.id == kSoundCountPrefixId)
      m_pCountPrefix = static_cast<QLabel*>(control);
    else
      m_controls[c.id] = control;
  }
  m_pPicture = new QLabel(this);
  // The size must be fixed first, because the picture is drawn to the label's current size.
  m_pPicture->setFixedSize(SoundPixels(170), SoundPixels(180));
  m_pPicture->setPixmap(DrawEscalatorSoundPicture(m_pPicture->size()));

  m_pList = new CListCtrlTimEx(this);
  m_pList->setObjectName(QStringLiteral("sound%1").arg(IDC_SOUND_LIST));
  m_controls[IDC_SOUND_LIST] = m_pList;
  // The layout looks the controls up by id, so it can be built only after the loop and the list
  // have filled m_controls.
  BuildLayout();

  // The button ids are the method values: idClicked hands the method straight to OnMethodChosen,
  // and BuildSoundTable finds the radio of a method by the same number.
  m_pMethods->addButton(static_cast<QRadioButton*>(Control(IDC_RIDE_QUALITY_RADIO)), ESCSOUND_RIDE_QUALITY);
  m_pMethods->addButton(static_cast<QRadioButton*>(Control(IDC_ISO11201_RADIO)), ESCSOUND_ISO11201);
  m_pMethods->addButton(static_cast<QRadioButton*>(Control(IDC_ISO11205_RADIO)), ESCSOUND_ISO11205);
  // idClicked comes from a user's click and not from setChecked, so BuildSoundTable can check a
  // radio without starting itself again.
  connect(m_pMethods, &QButtonGroup::idClicked, this, [this](int method) { OnMethodChosen(method); });

  for (int id : {IDC_K2A_WARNING, IDC_NOT_APPLICABLE_WARNING}) Control(id)->hide();
  Control(IDC_SAVE)->setEnabled(false);

  for (const SOUNDINSTRUMENTEDIT& edit : kSoundInstrumentEdits)
    connect(static_cast<QLineEdit*>(Control(edit.id)), &QLineEdit::textChanged, this, [this] { OnInstrumentChanged(); });
  connect(static_cast<QLineEdit*>(Control(IDC_POSITION_COUNT)), &QLineEdit::textChanged, this,
          [this] { OnPositionCountChanged(); });
  connect(static_cast<QLineEdit*>(Control(IDC_INDICATOR_K2A)), &QLineEdit::textChanged, this,
          [this] { OnIndicatorK2AChanged(); });
  connect(static_cast<QLineEdit*>(Control(IDC_UNCERTAINTY)), &QLineEdit::textChanged, this,
          [this] { OnUncertaintyChanged(); });
  connect(static_cast<QPushButton*>(Control(IDC_SAVE)), &QPushButton::clicked, this, [this] { SaveSoundFile(); });
}

void CEscalatorSoundDlg::SetControlTexts() {
  // Labels, radios and buttons share the Qt property "text", so one helper serves them. A group
  // box has a title instead and is set separately.
  const auto setText = [this](int id, const QString& text) { Control(id)->setProperty("text", text); };
  static_cast<QGroupBox*>(Control(IDC_INSTRUMENT_GROUP))->setTitle(SoundInstrumentation());
  setText(IDC_MANUFACTURER_LABEL, QStringLiteral("%1/%2").arg(UiTextOfId(kManufacturer), UiTextOfId(kModel)));
  setText(IDC_SERIAL_LABEL, UiTextOfId(kSerialNo));
  setText(IDC_CALIBRATION_LABEL, UiTextOfId(kLastCalibration));
  setText(IDC_VERSION_LABEL, UiTextOfId(kVersion));
  setText(IDC_RQ_COLUMN, UiTextOfId(kRideQualityInstrument));
  setText(IDC_ISO11201_COLUMN, UiTextOfId(kIso11201Instrument));
  setText(IDC_ISO11205_COLUMN, UiTextOfId(kIso11205Instrument));
  setText(IDC_POSITIONS_LABEL, AdditionalLocations());
  m_pCountPrefix->setText(PositionCountPrefix());
  setText(IDC_INDICATOR_LABEL, EnvironmentalIndicator());
  setText(IDC_K2A_LABEL, K2aLabel());
  setText(IDC_K2A_UNIT, DecibelUnit());
  setText(IDC_UNCERTAINTY_LABEL, UiTextOfId(kMeasurementUncertainty));
  setText(IDC_UNCERTAINTY_UNIT, DecibelUnit());
  setText(IDC_RIDE_QUALITY_RADIO, UiTextOfId(kRideQualitySound));
  setText(IDC_ISO11201_RADIO, Iso11201Class());
  setText(IDC_ISO11205_RADIO, Iso11205Class());
  static_cast<QGroupBox*>(Control(IDC_EMISSION_GROUP))->setTitle(EmissionMethodGroup());
  setText(IDC_K2A_WARNING, PleaseInsertValue());
  setText(IDC_NOT_APPLICABLE_WARNING, SelectionNotApplicable());
  setText(IDC_SAVE, UiTextOfId(kSave));
}

// ---- start

bool CEscalatorSoundDlg::OnInitDialog() {
  // Must be known before ShowSoundFile, because the table rows format their positions with it.
  m_nPositionDecimals = SoundPositionDecimals(ReadSettingInt("Units", "Distance"));
  // After a failed load m_bLoaded is not set, so the handlers ignore input and SaveSoundFile
  // refuses to write.
  if (!m_file.Load(m_measurement.path, kSoundLoadFlags)) return false;
  // Set before the file is shown, so the edits' handlers already work on m_file while
  // ShowSoundFile fills the edits.
  m_bLoaded = true;
  SetControlTexts();
  ShowSoundFile();
  // Showing the file ran the edits' handlers; nothing has been changed by the user yet.
  m_bSaved = true;
  // Undoes MarkModified, which the handlers may have run while the edits were filled.
  Control(IDC_SAVE)->setEnabled(false);
  const QColor red = QColor::fromRgb(kWarningRgb);
  for (int id : {IDC_K2A_WARNING, IDC_NOT_APPLICABLE_WARNING}) static_cast<CColorStatic*>(Control(id))->SetTextColor(red);
  return true;
}

void CEscalatorSoundDlg::ShowSoundFile() {
  const int method = Method();
  // Any method other than the two emission methods, including -1 for none, opens as ride quality.
  // BuildSoundTable also stores that method in m_file.
  BuildSoundTable(method == ESCSOUND_ISO11201 || method == ESCSOUND_ISO11205 ? method : ESCSOUND_RIDE_QUALITY);
  for (const SOUNDINSTRUMENTEDIT& edit : kSoundInstrumentEdits)
    static_cast<QLineEdit*>(Control(edit.id))->setText((m_file.*edit.item).Get());
  // The stored count includes the two landings, while the edit shows only the additional
  // positions: 5 stored is shown as 3, and 2 as 0. A count below 2 leaves the edit empty.
  if (m_file.m_NoOfMeasPos.IsValid() && m_file.m_NoOfMeasPos.Get() > 1)
    static_cast<QLineEdit*>(Control(IDC_POSITION_COUNT))->setText(QString::number(m_file.m_NoOfMeasPos.Get() - 2));
  // An item that is not valid leaves its edit empty, which keeps "not given" apart from 0. The K2A
  // warning depends on that difference.
  if (m_file.m_IndicatorK2A.IsValid())
    static_cast<QLineEdit*>(Control(IDC_INDICATOR_K2A))->setText(SoundLevelText(m_file.m_IndicatorK2A.Get()));
  if (m_file.m_MeasurementUncertainty.IsValid())
    static_cast<QLineEdit*>(Control(IDC_UNCERTAINTY))->setText(SoundLevelText(m_file.m_MeasurementUncertainty.Get()));
  // BuildSoundTable hid both warnings, and an edit that stays empty runs no handler, so they are
  // decided here once more.
  UpdateK2AWarning();
  UpdateNotApplicableWarning();
}

// ---- table

void CEscalatorSoundDlg::BuildSoundTable(int method) {
  m_pList->DeleteAllColumns();
  // The column numbers of the previous method must not survive, or ArrayOfColumn could store a
  // typed level in the wrong array.
  m_columns = SOUNDCOLUMNS{};
  const bool editable = true;
  // The first three columns are the same for every method: 0 number, 1 position, 2 ambient level.
  // FillSoundRows, ArrayOfColumn and OnSoundListEdit use 1 and 2 as fixed numbers, so a new column
  // belongs behind them.
  m_pList->InsertColumn(QStringLiteral("#"), Qt::AlignRight, SoundPixels(40), false);
  m_pList->InsertColumn(QStringLiteral("%1 [%2]").arg(UiTextOfId(kPosition),
                                                      GetDistanceUnitName(ReadSettingInt("Units", "Distance"))),
                        Qt::AlignHCenter, SoundPixels(50), editable);
  m_pList->InsertColumn(QStringLiteral("%1 [dB(A)]").arg(UiTextOfId(kAmbientMeasurement)), Qt::AlignHCenter,
                        SoundPixels(50), editable);
  const QString up = UiTextOfId(kUp);
  const QString down = UiTextOfId(kDown);
  const QString rideQuality = UiTextOfId(kRideQualitySound);
  // Returns the number of the new column, which the branches below keep in m_columns.
  const auto levelColumn = [&](const QString& direction, const QString& kind) {
    return m_pList->InsertColumn(SoundLevelHeading(direction, kind), Qt::AlignHCenter, SoundPixels(50), editable);
  };
  // Differences are calculated from other cells, so their columns cannot be edited.
  const auto differenceColumn = [&](const QString& direction) {
    return m_pList->InsertColumn(SoundLevelHeading(LevelDifference(), direction), Qt::AlignHCenter, SoundPixels(150), false);
  };
  const bool emission = method == ESCSOUND_ISO11201 || method == ESCSOUND_ISO11205;
  // After the fixed columns, ride quality has up, down and correction as 3 to 5. The emission
  // methods have up, its difference, down, its difference and then the two ISO levels as 3 to 8.
  if (method == ESCSOUND_RIDE_QUALITY) {
    m_columns.rqUp = levelColumn(up, rideQuality);
    m_columns.rqDown = levelColumn(down, rideQuality);
    m_columns.correction = m_pList->InsertColumn(QStringLiteral("%1 [dB(A)]").arg(UiTextOfId(kCorrectionValue)),
                                                 Qt::AlignHCenter, SoundPixels(50), editable);
  } else if (emission) {
    m_columns.rqUp = levelColumn(up, rideQuality);
    m_columns.diffUp = differenceColumn(up);
    m_columns.rqDown = levelColumn(down, rideQuality);
    m_columns.diffDown = differenceColumn(down);
    // Both emission methods share this layout. Only the chosen method's pair of column numbers is
    // set below, so the other method's arrays stay out of the table.
    const QString kind = method == ESCSOUND_ISO11201 ? Iso11201Class() : Iso11205Class();
    const int isoUp = levelColumn(up, kind);
    const int isoDown = levelColumn(down, kind);
    (method == ESCSOUND_ISO11201 ? m_columns.iso11201Up : m_columns.iso11205Up) = isoUp;
    (method == ESCSOUND_ISO11201 ? m_columns.iso11201Down : m_columns.iso11205Down) = isoDown;
  }
  if (QAbstractButton* radio = m_pMethods->button(method)) radio->setChecked(true);
  // K2A and the uncertainty are shown for the emission methods only. Hiding the edits leaves their
  // text and the stored values as they are.
  for (int id : {IDC_K2A_LABEL, IDC_INDICATOR_K2A, IDC_INDICATOR_LABEL, IDC_K2A_UNIT, IDC_UNCERTAINTY_LABEL,
                 IDC_UNCERTAINTY, IDC_UNCERTAINTY_UNIT})
    Control(id)->setVisible(emission);
  // Both warnings start hidden. The callers decide them again afterwards, since the checks read
  // the method that is stored just below.
  SetWarning(IDC_K2A_WARNING, false);
  SetWarning(IDC_NOT_APPLICABLE_WARNING, false);
  // The method is kept in the file item and not read from the radios: Method() and thereby the
  // warnings and the edit handlers rely on it.
  m_file.m_SoundLevelMethod.Set(method);
  FillSoundRows(method);
  // Comes last because the widths are taken from the cells' content.
  FitSoundColumns();
}

void CEscalatorSoundDlg::FillSoundRows(int method) {
  m_pList->setRowCount(0);
  // The two landings are always rows 0 and 1, even in a file without positions, so a row number
  // equals the index into the arrays.
  m_pList->InsertItem(QStringLiteral("1"));
  m_pList->SetItemText(0, 1, UiTextOfId(kUpperLanding));
  m_pList->InsertItem(QStringLiteral("2"));
  m_pList->SetItemText(1, 1, UiTextOfId(kLowerLanding));
  const int positions = ListedSoundPositions(m_file);
  // Additional positions are numbered from 3.1: index 2 becomes "3.1" and index 4 becomes "3.3".
  for (int i = 2; i < positions; ++i) {
    const int row = m_pList->InsertItem(QStringLiteral("3.%1").arg(i - 1));
    m_pList->SetItemText(row, 1, SoundPositionText(m_file.m_PositionArray.GetAt(i), m_nPositionDecimals));
  }
  const auto value = SoundCellValue;
  for (int i = 0; i < positions; ++i) {
    m_pList->SetItemText(i, 2, SoundLevelText(value(m_file.m_AmbientArray, i)));
    // A column that the current method does not have has a negative number; ArrayOfColumn answers
    // null for it and the cell is skipped.
    for (int column : {m_columns.rqUp, m_columns.rqDown, m_columns.correction, m_columns.iso11201Up,
                       m_columns.iso11201Down, m_columns.iso11205Up, m_columns.iso11205Down})
      if (CTMLItemDoubleArrayEx* array = ArrayOfColumn(column)) m_pList->SetItemText(i, column, SoundLevelText(value(*array, i)));
    if (method == ESCSOUND_ISO11201 || method == ESCSOUND_ISO11205) {
      const double ambient = value(m_file.m_AmbientArray, i);
      // Ride quality level minus ambient level of the same position, for up and down alike: 58.0
      // over an ambient 49.5 gives 8.5.
      m_pList->SetItemText(i, m_columns.diffUp, SoundLevelText(value(m_file.m_RQupArray, i) - ambient));
      m_pList->SetItemText(i, m_columns.diffDown, SoundLevelText(value(m_file.m_RQdownArray, i) - ambient));
    }
  }
}

bool CEscalatorSoundDlg::InsidePositions(int row) const {
  // Compares an index with a count, so a count of 2 admits rows 0 and 1. Without a valid count no
  // row is inside, although the landings are listed. The caller must rule out negative rows.
  return m_file.m_NoOfMeasPos.IsValid() && row < m_file.m_NoOfMeasPos.Get();
}

CTMLItemDoubleArrayEx* CEscalatorSoundDlg::ArrayOfColumn(int column) {
  // Has to come first: a negative number could otherwise equal the field of a column that is not
  // in the table.
  if (column < 0) return nullptr;
  if (column == 2) return &m_file.m_AmbientArray;
  if (column == m_columns.rqUp) return &m_file.m_RQupArray;
  if (column == m_columns.rqDown) return &m_file.m_RQdownArray;
  if (column == m_columns.correction) return &m_file.m_RQCorrectionArray;
  if (column == m_columns.iso11201Up) return &m_file.m_ISO11201upArray;
  if (column == m_columns.iso11201Down) return &m_file.m_ISO11201downArray;
  if (column == m_columns.iso11205Up) return &m_file.m_ISO11205upArray;
  if (column == m_columns.iso11205Down) return &m_file.m_ISO11205downArray;
  // Reached for columns without a stored level: the number, the position and the differences.
  return nullptr;
}

void CEscalatorSoundDlg::FitSoundColumns() { SetColumnsFromContent(m_pList->horizontalHeader()); }

// ---- edits

LRESULT CEscalatorSoundDlg::OnSoundListEdit(WPARAM wParam, LPARAM lParam) {
  const int row = static_cast<int>(wParam);
  const int column = static_cast<int>(lParam);
  // The message may arrive when the tab has already answered its close or when the row no longer
  // exists, so both are checked before the cell is read.
  if (m_bClosed || !m_bLoaded || row < 0 || row >= m_pList->rowCount() || !m_pList->IsColumnEditable(column)) return 0;
  const int method = Method();
  const QString typed = m_pList->GetItemText(row, column);
  double value = 0.0;
  if (column == 1) {
    // The landings have no position value.
    if (row < 2) {
      // Puts the landing's name back over what was typed.
      m_pList->SetItemText(row, 1, UiTextOfId(row == 0 ? kUpperLanding : kLowerLanding));
      return 0;
    }
    // The tests run from left to right, so the array is touched only when the text is a number and
    // the row belongs to the file.
    if (!ParseSoundNumber(typed, &value) || !InsidePositions(row) || !m_file.m_PositionArray.SetAt(row, value)) return 0;
    m_file.m_PositionArray.SetValid(true);
    // Writes the number back in the table's own format, in place of the text as typed.
    m_pList->SetItemText(row, 1, SoundPositionText(value, m_nPositionDecimals));
    MarkModified();
    return 0;
  }
  CTMLItemDoubleArrayEx* array = ArrayOfColumn(column);
  if (array == nullptr || !ParseSoundNumber(typed, &value)) return 0;
  // The two landings are listed in every file: a level typed there into a file that has no
  // positions yet gives the file its two landings first, so the value is kept and not only shown.
  if (row < 2 && !InsidePositions(row) && !ResizeSoundArrays(m_file, 2)) return 0;
  // Checked again because the resize above applies to the landings only; a later row must already
  // be within the count.
  if (!InsidePositions(row) || !array->SetAt(row, value)) return 0;
  // SoundCellValue reads an array that is not valid as 0, so the level would be missing from the
  // differences without this.
  array->SetValid(true);
  m_pList->SetItemText(row, column, SoundLevelText(value));
  MarkModified();
  // The correction column exists only in the ride quality table, which has no differences and no
  // warnings to update.
  if (column != m_columns.correction) UpdateRowDifferences(row, method);
  return 0;
}

void CEscalatorSoundDlg::UpdateRowDifferences(int row, int method) {
  // The ride quality table has no difference columns to write to.
  if (method != ESCSOUND_ISO11201 && method != ESCSOUND_ISO11205) return;
  const auto value = SoundCellValue;
  const double ambient = value(m_file.m_AmbientArray, row);
  m_pList->SetItemText(row, m_columns.diffUp, SoundLevelText(value(m_file.m_RQupArray, row) - ambient));
  m_pList->SetItemText(row, m_columns.diffDown, SoundLevelText(value(m_file.m_RQdownArray, row) - ambient));
  // The warnings are worked out from the whole file and not from this row alone, so one changed
  // level can show or hide them.
  UpdateK2AWarning();
  UpdateNotApplicableWarning();
}

double CEscalatorSoundDlg::ComputeLevelDifferences(int method) const {
  return MinimumSoundLevelDifference(m_file, method);
}

void CEscalatorSoundDlg::UpdateK2AWarning() {
  // Asks for K2A when ISO 11201 is chosen, the smallest difference is at least 6.0 and no K2A is
  // stored. With a difference of 7.2 the warning shows, and typing a K2A value removes it through
  // StoreEditNumber.
  const bool shown = Method() == ESCSOUND_ISO11201 && ComputeLevelDifferences(ESCSOUND_ISO11201) >= 6.0 &&
                     !m_file.m_IndicatorK2A.IsValid();
  SetWarning(IDC_K2A_WARNING, shown);
}

void CEscalatorSoundDlg::UpdateNotApplicableWarning() {
  const int method = Method();
  bool shown = false;
  if (method == ESCSOUND_ISO11201) {
    const double minimum = ComputeLevelDifferences(method);
    // A result of exactly 0 raises no warning. So 4.0 is too close, while 0.0 and 6.0 are not.
    const bool tooClose = minimum < 6.0 && minimum != 0.0;
    // For ISO 11201 either reason is enough. A K2A of 2.0 still passes and 2.1 does not, whatever
    // the difference is.
    shown = (m_file.m_IndicatorK2A.IsValid() && m_file.m_IndicatorK2A.Get() > 2.0) || tooClose;
  } else if (method == ESCSOUND_ISO11205) {
    const double minimum = ComputeLevelDifferences(method);
    // ISO 11205 has the higher limit and ignores K2A: 9.5 shows the warning, 10.0 and 0.0 do not.
    shown = minimum < 10.0 && minimum != 0.0;
  }
  SetWarning(IDC_NOT_APPLICABLE_WARNING, shown);
}

void CEscalatorSoundDlg::SetWarning(int id, bool shown) { Control(id)->setVisible(shown); }

void CEscalatorSoundDlg::OnPositionCountChanged() {
  if (!m_bLoaded) return;
  int additional = 0;
  // Runs at every change of the text. Text that cannot be read as a count leaves the arrays and
  // the rows as they are.
  if (!ParseAdditionalPositions(static_cast<QLineEdit*>(Control(IDC_POSITION_COUNT))->text(), &additional)) return;
  // Adds the two landings that the edit leaves out: 3 typed gives 5 positions, the reverse of what
  // ShowSoundFile does.
  if (!ResizeSoundArrays(m_file, additional + 2)) return;
  MarkModified();
  FillSoundRows(Method());
}

void CEscalatorSoundDlg::OnIndicatorK2AChanged() { StoreEditNumber(IDC_INDICATOR_K2A, m_file.m_IndicatorK2A); }

void CEscalatorSoundDlg::OnUncertaintyChanged() { StoreEditNumber(IDC_UNCERTAINTY, m_file.m_MeasurementUncertainty); }

void CEscalatorSoundDlg::StoreEditNumber(int id, CTMLItemDoubleEx& item) {
  double value = 0.0;
  // Text that is not a number changes neither the stored value nor the modified state.
  if (!m_bLoaded || !ParseSoundNumber(static_cast<QLineEdit*>(Control(id))->text(), &value)) return;
  item.Set(value);
  MarkModified();
  // K2A takes part in both warnings, so both are decided again after the new value is stored.
  UpdateK2AWarning();
  UpdateNotApplicableWarning();
}

void CEscalatorSoundDlg::OnInstrumentChanged() {
  // Only notes the change; SaveSoundFile collects the texts from the edits.
  if (m_bLoaded) MarkModified();
}

void CEscalatorSoundDlg::OnMethodChosen(int method) {
  if (!m_bLoaded) return;
  // Also stores the method. The level arrays are not touched, so levels entered under another
  // method stay in m_file and appear again when it is chosen.
  BuildSoundTable(method);
  MarkModified();
  // Ride quality has no warnings, and BuildSoundTable has already hidden them.
  if (method != ESCSOUND_RIDE_QUALITY) {
    UpdateK2AWarning();
    UpdateNotApplicableWarning();
  }
}

void CEscalatorSoundDlg::MarkModified() {
  // The flag and the Save button change together: the flag makes OnTabClose ask, the button offers
  // the save. SaveSoundFile and OnInitDialog reset both.
  m_bSaved = false;
  Control(IDC_SAVE)->setEnabled(true);
}

// ---- layout

void CEscalatorSoundDlg::BuildLayout() {
  // The instruments: one column per instrument under its heading, one row per property. The
  // headings wrap where the columns are narrow.
  auto* instruments = new QGridLayout(Control(IDC_INSTRUMENT_GROUP));
  const int columns[] = {IDC_RQ_COLUMN, IDC_ISO11201_COLUMN, IDC_ISO11205_COLUMN};
  // Column 0 belongs to the row labels, so the headings start at column 1. The equal stretch gives
  // the three instruments the same width.
  for (int c = 0; c < 3; ++c) {
    auto* heading = static_cast<QLabel*>(Control(columns[c]));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    instruments->addWidget(heading, 0, c + 1);
    instruments->setColumnStretch(c + 1, 1);
  }
  // Must stay in the order of the four properties in kSoundInstrumentEdits, or the labels would
  // name the wrong edits.
  const int rowLabels[] = {IDC_MANUFACTURER_LABEL, IDC_SERIAL_LABEL, IDC_CALIBRATION_LABEL, IDC_VERSION_LABEL};
  for (int row = 0; row < 4; ++row) instruments->addWidget(Control(rowLabels[row]), row + 1, 0);
  for (std::size_t i = 0; i < kSoundInstrumentEdits.size(); ++i)
    instruments->addWidget(Control(kSoundInstrumentEdits[i].id), static_cast<int>(i % 4) + 1, static_cast<int>(i / 4) + 1);

  // The position count, K2A and the uncertainty: label, prefix, number, unit; the K2A warning
  // after its unit. The numbers are as wide as a level.
  const int number = fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 16;
  for (int id : {IDC_POSITION_COUNT, IDC_INDICATOR_K2A, IDC_UNCERTAINTY}) Control(id)->setMaximumWidth(number);
  auto* values = new QGridLayout;
  values->addWidget(Control(IDC_POSITIONS_LABEL), 0, 0);
  values->addWidget(m_pCountPrefix, 0, 1);
  values->addWidget(Control(IDC_POSITION_COUNT), 0, 2);
  values->addWidget(Control(IDC_INDICATOR_LABEL), 1, 0);
  values->addWidget(Control(IDC_K2A_LABEL), 1, 1);
  values->addWidget(Control(IDC_INDICATOR_K2A), 1, 2);
  values->addWidget(Control(IDC_K2A_UNIT), 1, 3);
  values->addWidget(Control(IDC_K2A_WARNING), 1, 4);
  values->addWidget(Control(IDC_UNCERTAINTY_LABEL), 2, 0);
  values->addWidget(Control(IDC_UNCERTAINTY), 2, 2);
  values->addWidget(Control(IDC_UNCERTAINTY_UNIT), 2, 3);
  // Column 5 is empty and takes the spare width, which keeps labels, numbers and units close
  // together.
  values->setColumnStretch(5, 1);

  // The methods: ride quality, or one of the two emission methods in their group; the warning
  // under them wraps.
  auto* emission = new QHBoxLayout(Control(IDC_EMISSION_GROUP));
  // Adding the radios to this layout makes them children of the group box; m_pMethods still ties
  // them to the ride quality radio.
  emission->addWidget(Control(IDC_ISO11201_RADIO));
  emission->addWidget(Control(IDC_ISO11205_RADIO));
  emission->addStretch(1);
  static_cast<QLabel*>(Control(IDC_NOT_APPLICABLE_WARNING))->setWordWrap(true);
  auto* beside = new QVBoxLayout;
  beside->addLayout(values);
  beside->addSpacing(6);
  beside->addWidget(Control(IDC_RIDE_QUALITY_RADIO));
  beside->addWidget(Control(IDC_EMISSION_GROUP));
  beside->addWidget(Control(IDC_NOT_APPLICABLE_WARNING));
  beside->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(m_pPicture, 0, Qt::AlignTop);
  middle->addLayout(beside, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(Control(IDC_SAVE));

  auto* root = new QVBoxLayout(this);
  root->addWidget(Control(IDC_INSTRUMENT_GROUP));
  root->addLayout(middle);
  // The table alone has a stretch, so it gets the height that the other parts leave over.
  root->addWidget(m_pList, 1);
  root->addLayout(bottom);
}

// ---- save and close

bool CEscalatorSoundDlg::SaveSoundFile() {
  // Without a loaded file m_file holds nothing read from the path, and saving would replace the
  // file with that.
  if (!m_bLoaded) return false;
  for (const SOUNDINSTRUMENTEDIT& edit : kSoundInstrumentEdits)
    (m_file.*edit.item).Set(static_cast<QLineEdit*>(Control(edit.id))->text());
  // The file class writes a temporary file and renames it, so a failed save leaves the old
  // file whole; the tab then stays modified.
  if (!m_file.Save(m_measurement.path)) {
    ShowMessageBox(this, SoundSaveFailed().arg(QDir::toNativeSeparators(m_measurement.path)), UiTextOfId(kError),
                   MB_OK | MB_ICONERROR);
    return false;
  }
  // Reached only after a successful write, so a failed save still makes OnTabClose ask.
  m_bSaved = true;
  Control(IDC_SAVE)->setEnabled(false);
  return true;
}

LRESULT CEscalatorSoundDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  // A second close request after the answer must not post WM_TAB_CLOSED twice.
  if (m_bClosed) return 0;
  if (!m_bSaved) {
    const int answer =
        ShowMessageBox(this, UiTextOfId(kUnsavedQuestion), UiTextOfId(kQuestion), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel keeps the tab open, and so does a Yes whose save fails. No goes on and drops the
    // changes.
    if (answer == IDCANCEL) return 0;
    if (answer == IDYES && !SaveSoundFile()) return 0;
  }
  // Set before the answer is posted, so a list edit that still arrives is ignored.
  m_bClosed = true;
  // Posted and not sent, so this handler has returned before the main window acts on it. Both
  // parameters go back unchanged.
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
