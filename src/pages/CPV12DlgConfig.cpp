// The 12-channel unit page's configuration controls: the unit's image shown, edited, checked
// and read back into an image.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QLocale>
#include <QRadioButton>

#include <cmath>
#include <limits>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "pages/CPV12Dlg.h"
#include "core/PrintfNumber.h"

namespace {
// Type codes of the type buttons (ids 1228..1233 in order).
constexpr int kPV12TypeCodes[] = {0, 4, 5, 6, 7, 2};

// Read from the settings on every call, so the page keeps no unit of its own. ShowLoad and LoadOf
// rely on the load fields being in this unit; when the setting changes, SetLoadUnit has to convert
// the fields before a typed one is read again.
int PV12ProfileLoadUnit() { return ReadSettingInt("Units", "Load"); }

QString PV12Decimal(double value) { return PrintfFixedForUser(value, 1); }

// A whole number within [low, high] typed into `edit`.
std::optional<int> PV12WholeIn(const QLineEdit* edit, int low, int high) {
  const auto value = CPV12Dlg::ParseUiNumber(edit->text());
  // A fraction is refused, not rounded: 12.5 gives nothing. The range is checked while the value
  // is still a double, so the cast below cannot overflow.
  if (!value || *value != std::floor(*value) || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

// A number within [low, high] typed into `edit`, in tenths, rounded.
std::optional<int> PV12TenthsIn(const QLineEdit* edit, double low, double high) {
  const auto value = CPV12Dlg::ParseUiNumber(edit->text());
  if (!value || *value < low || *value > high) return std::nullopt;
  // The image keeps such values as whole tenths: 2.54 becomes 25. The callers' upper bounds are
  // the storage limits in tenths, 25.5 for a byte (255) and 6553.5 for a 16-bit word (65535).
  return static_cast<int>(std::lround(*value * 10.0));
}
}  // namespace

std::optional<double> CPV12Dlg::ParseUiNumber(const QString& text) { return ReadUiNumber(text); }

void CPV12Dlg::SetSensorType(int code) {
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while all buttons are cleared. A code missing from the table, such as 3, then leaves no button
  // checked instead of the previous unit's type.
  m_pTypes->setExclusive(false);
  for (QAbstractButton* button : m_pTypes->buttons()) button->setChecked(false);
  m_pTypes->setExclusive(true);
  for (size_t i = 0; i < std::size(kPV12TypeCodes); ++i) {
    // The table index is the offset from the first button id: code 7 stands at index 4 and checks
    // id 1232.
    if (kPV12TypeCodes[i] == code) m_pTypes->button(IDC_TYPE_QJ1 + static_cast<int>(i))->setChecked(true);
  }
}

int CPV12Dlg::SensorType() const {
  const int id = m_pTypes->checkedId();
  // With no button checked the group returns -1, which ends here as 0, the same code the first
  // button has.
  if (id < IDC_TYPE_QJ1 || id > IDC_TYPE_QJ2000) return 0;
  return kPV12TypeCodes[id - IDC_TYPE_QJ1];
}

void CPV12Dlg::ShowLoad(int id, int16_t kg) {
  const double factor = GetLoadUnitFactor(LOAD_KG, PV12ProfileLoadUnit());
  const QString text = PrintfFixed(kg * factor, 0);
  static_cast<QLineEdit*>(Control(id))->setText(text);
  // The kg is kept together with the exact text put into the field, because LoadOf and SetLoadUnit
  // recognise an untouched field by comparing the two texts.
  m_shownLoads[id] = {kg, text};
}

std::optional<int16_t> CPV12Dlg::LoadOf(int id) const {
  const QString text = static_cast<const QLineEdit*>(Control(id))->text();
  // A field the user left as shown keeps the unit's own kg: the shown number is rounded to
  // the display unit and would drift with every write.
  const auto shown = m_shownLoads.find(id);
  // With a factor of 0.01, for example, 1234 kg is shown as 12 and would come back as 1200 if it
  // were converted. Typing the shown number again also counts as untouched.
  if (shown != m_shownLoads.end() && shown->second.second == text) return shown->second.first;
  const auto value = ParseUiNumber(text);
  if (!value) return std::nullopt;
  const double kg = std::round(*value * GetLoadUnitFactor(PV12ProfileLoadUnit(), LOAD_KG));
  // Tested on the double, since casting a value outside -32768..32767 to int16_t is undefined.
  if (kg < std::numeric_limits<int16_t>::min() || kg > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(kg);
}

void CPV12Dlg::ShowConfig(const PV12CONFIG& c) {
  auto edit = [this](int id) { return static_cast<QLineEdit*>(Control(id)); };
  edit(IDC_SENSORS)->setText(QString::number(c.bySensors));
  edit(IDC_RATIO_FIRST)->setText(QString::number(c.nSuspension));
  edit(IDC_RATIO_SECOND)->setText(QStringLiteral("1"));
  // An index the list does not have shows an empty selection; ReadConfigFromControls turns that
  // into 0.
  m_pUnit->setCurrentIndex(c.byDisplayUnit < m_pUnit->count() ? c.byDisplayUnit : -1);
  SetSensorType(c.bySensorType);
  ShowLoad(IDC_TARE, c.nTare);
  const int limits[] = {IDC_LIMIT_E, IDC_LIMIT_F, IDC_LIMIT_O, IDC_LIMIT_S};
  for (int r = 0; r < PV12CONFIG::RELAY_COUNT; ++r) {
    ShowLoad(limits[r], c.nLimit[static_cast<size_t>(r)]);
    // In each relay group button id 1 is the closer and 0 the opener. Any nonzero byte selects the
    // closer and is read back as 1.
    m_relays[static_cast<size_t>(r)]->button(c.byCloser[static_cast<size_t>(r)] != 0 ? 1 : 0)->setChecked(true);
  }
  ShowLoad(IDC_DIFFERENCE, c.nLoadDifference);
  ShowLoad(IDC_FULL_SCALE, c.nFullScale);
  edit(IDC_CAN_ID)->setText(QString::number(c.CanNodeId()));
  const int code = c.CanRateCode();
  // Codes count from 1 and list entries from 0, so code 3 selects entry 2. Code 0 is shown as
  // entry 4, and a code beyond the list selects nothing.
  m_pRate->setCurrentIndex(code == 0 ? 4 : (code <= m_pRate->count() ? code - 1 : -1));
  edit(IDC_COB_ID)->setText(QString::number(c.wCobId));
  // Stored in tenths: 15 is shown as 1.5 in the user's format, and PV12TenthsIn reverses it.
  edit(IDC_INHIBIT)->setText(PV12Decimal(c.wInhibit / 10.0));
  edit(IDC_EVENT)->setText(QString::number(c.wEvent));
  edit(IDC_HEARTBEAT)->setText(QString::number(c.wHeartbeat));
  edit(IDC_OFFSET)->setText(PV12Decimal(c.byAnalogOffset / 10.0));
  static_cast<QCheckBox*>(Control(IDC_TARE_PAYLOAD))->setChecked(c.byTarePayload != 0);
  // Reset after all fields are filled, so that nothing triggered by the setters above leaves a
  // freshly read image marked as edited.
  m_pWrite->setEnabled(false);
  m_bEdited = false;
}

void CPV12Dlg::ShowVariantConfig(const PV12VARIANTCONFIG& c) {
  auto edit = [this](int id) { return static_cast<QLineEdit*>(Control(id)); };
  edit(IDC_SENSORS)->setText(QString::number(c.nSensors));
  edit(IDC_RATIO_FIRST)->setText(QString::number(c.nRatioFirst));
  edit(IDC_RATIO_SECOND)->setText(QString::number(c.nRatioSecond));
  // Unit and rate are fixed entries here, not taken from the image. EnableConfigControls keeps
  // both lists disabled for the variant, and ReadVariantConfigFromControls does not read them.
  m_pUnit->setCurrentIndex(3);
  SetSensorType(c.bySensorType);
  edit(IDC_CAN_ID)->setText(QString::number(c.byCarId));
  m_pRate->setCurrentIndex(2);
  // The inhibit and event fields are reused for the end-of-life counters; ApplyLayout changes
  // their labels to match. They are display only and are not read back.
  edit(IDC_INHIBIT)->setText(QString::number(c.dwEolTrips));
  edit(IDC_EVENT)->setText(QString::number(c.wEolRunTime));
  QString deformed;
  for (int k = 1; k <= 16; ++k) {
    // Bit 0 stands for number 1: a mask of 0x0005 lists 01 and 03.
    if ((c.wDeformedMask >> (k - 1)) & 1) deformed += UiTextOfId(1212).arg(k, 2, 10, QLatin1Char('0'));
  }
  static_cast<QLabel*>(Control(IDC_DEFORMED))->setText(deformed);
  // Emptied first, or a second reading would append its floors to the old ones.
  m_pFloorTrips->clear();
  for (int i = 0; i < PV12VARIANTCONFIG::kFloors; ++i) {
    const int raw = c.wFloorTrips[static_cast<size_t>(i)];
    // Floors are numbered from 1. A raw count of 12 for the third floor gives 03, then 12 times
    // kTripsPerCount padded to seven digits, then 00012.
    m_pFloorTrips->addItem(UiTextOfId(933)
                               .arg(i + 1, 2, 10, QLatin1Char('0'))
                               .arg(raw * PV12VARIANTCONFIG::kTripsPerCount, 7, 10, QLatin1Char('0'))
                               .arg(raw, 5, 10, QLatin1Char('0')));
  }
  static_cast<QLabel*>(Control(IDC_WD_COUNT))->setText(UiTextOfId(937).arg(c.byWdCount));
  const int unit = PV12ProfileLoadUnit();
  // Old and new unit are the same, so this only refreshes the unit names and reprints the load
  // fields.
  SetLoadUnit(unit, unit);
  m_pWrite->setEnabled(false);
  m_bEdited = false;
}

bool CPV12Dlg::ReadConfigFromControls(PV12CONFIG& c) const {
  auto edit = [this](int id) { return static_cast<const QLineEdit*>(Control(id)); };
  const auto sensors = PV12WholeIn(edit(IDC_SENSORS), 1, kPV12Channels);
  const auto ratio = PV12WholeIn(edit(IDC_RATIO_FIRST), 1, std::numeric_limits<int8_t>::max());
  // The identifier shares one word with the rate code as code * 1000 + identifier, so 1000 or more
  // would spill into the code.
  const auto canId = PV12WholeIn(edit(IDC_CAN_ID), 0, 999);
  const auto heartbeat = PV12WholeIn(edit(IDC_HEARTBEAT), 0, 0xFFFF);
  const auto cobId = PV12WholeIn(edit(IDC_COB_ID), 0, 0xFFFF);
  const auto event = PV12WholeIn(edit(IDC_EVENT), 0, 0xFFFF);
  const auto inhibit = PV12TenthsIn(edit(IDC_INHIBIT), 0.0, 6553.5);
  const auto offset = PV12TenthsIn(edit(IDC_OFFSET), 0.0, 25.5);
  // Nothing is stored in the image until every entry has passed, the loads below included; on
  // false the caller's image is unchanged. Fields not assigned here keep what the caller put in.
  if (!sensors || !ratio || !canId || !heartbeat || !cobId || !event || !inhibit || !offset) return false;
  std::array<std::optional<int16_t>, std::size(kLoadEdits)> loads;
  for (size_t i = 0; i < std::size(kLoadEdits); ++i) {
    loads[i] = LoadOf(kLoadEdits[i]);
    if (!loads[i]) return false;
  }
  c.bySensors = static_cast<uint8_t>(*sensors);
  c.nSuspension = static_cast<int8_t>(*ratio);
  c.byDisplayUnit = static_cast<uint8_t>(std::max(m_pUnit->currentIndex(), 0));
  c.bySensorType = static_cast<uint8_t>(SensorType());
  // The indexes follow kLoadEdits: 0 tare, 1 to 4 the limits in relay order, 5 difference, 6 full
  // scale. Reordering that array means changing these lines too.
  c.nTare = *loads[0];
  for (size_t r = 0; r < PV12CONFIG::RELAY_COUNT; ++r) {
    c.nLimit[r] = *loads[1 + r];
    c.byCloser[r] = m_relays[r]->checkedId() == 1 ? 1 : 0;
  }
  c.nLoadDifference = *loads[5];
  c.nFullScale = *loads[6];
  // Entry 2 with identifier 5 gives 3005. No selection (-1) is taken as entry 0, so the code is at
  // least 1.
  c.wCan = static_cast<uint16_t>((std::max(m_pRate->currentIndex(), 0) + 1) * 1000 + *canId);
  c.wHeartbeat = static_cast<uint16_t>(*heartbeat);
  c.wCobId = static_cast<uint16_t>(*cobId);
  c.wInhibit = static_cast<uint16_t>(*inhibit);
  c.wEvent = static_cast<uint16_t>(*event);
  c.byAnalogOffset = static_cast<uint8_t>(*offset);
  c.byTarePayload = static_cast<const QCheckBox*>(Control(IDC_TARE_PAYLOAD))->isChecked() ? 1 : 0;
  return true;
}

bool CPV12Dlg::ReadVariantConfigFromControls(PV12VARIANTCONFIG& c) const {
  auto edit = [this](int id) { return static_cast<const QLineEdit*>(Control(id)); };
  const auto sensors = PV12WholeIn(edit(IDC_SENSORS), 1, kPV12Channels);
  const auto first = PV12WholeIn(edit(IDC_RATIO_FIRST), 1, 2);
  const auto second = PV12WholeIn(edit(IDC_RATIO_SECOND), 1, 15);
  const auto car = PV12WholeIn(edit(IDC_CAN_ID), 1, 16);
  // As for the standard unit, all entries are checked before the first assignment, so a refusal
  // leaves the image as it was.
  if (!sensors || !first || !second || !car) return false;
  c.nSensors = static_cast<int8_t>(*sensors);
  c.nRatioFirst = static_cast<int8_t>(*first);
  c.nRatioSecond = static_cast<int8_t>(*second);
  c.bySensorType = static_cast<uint8_t>(SensorType());
  c.byCarId = static_cast<uint8_t>(*car);
  return true;
}

void CPV12Dlg::ApplyLayout(bool variant) {
  // The variant can have left another second ratio in this field, which the standard unit neither
  // stores nor lets the user edit.
  if (!variant) static_cast<QLineEdit*>(Control(IDC_RATIO_SECOND))->setText(QStringLiteral("1"));
  const int standardOnly[] = {IDC_TARE,          IDC_TARE_LABEL,       IDC_TARE_UNIT,       IDC_LIMIT_E,
                              IDC_LIMIT_F,       IDC_LIMIT_O,          IDC_LIMIT_S,         IDC_LIMIT_E_UNIT,
                              IDC_LIMIT_F_UNIT,  IDC_LIMIT_O_UNIT,     IDC_LIMIT_S_UNIT,    IDC_ROW_E,
                              IDC_ROW_F,         IDC_ROW_O,            IDC_ROW_S,           IDC_OPENER_HEADING,
                              IDC_CLOSER_HEADING, IDC_LIMIT_HEADING,   IDC_DIFFERENCE,      IDC_DIFFERENCE_LABEL,
                              IDC_DIFFERENCE_UNIT, IDC_FULL_SCALE,     IDC_FULL_SCALE_LABEL, IDC_FULL_SCALE_UNIT,
                              IDC_OFFSET,        IDC_OFFSET_LABEL,     IDC_OFFSET_MA,       IDC_TARE_PAYLOAD,
                              IDC_HEARTBEAT,     IDC_HEARTBEAT_LABEL,  IDC_COB_ID,          IDC_COB_ID_LABEL,
                              IDC_COB_ID_HEX};
  for (int id : standardOnly) Control(id)->setVisible(!variant);
  // The eight opener and closer buttons have consecutive ids, 1242 to 1249.
  for (int id = IDC_OPENER_E; id < IDC_OPENER_E + 8; ++id) Control(id)->setVisible(!variant);
  for (int id : {IDC_DEFORMED, IDC_FLOOR_TRIPS, IDC_WD_COUNT}) Control(id)->setVisible(variant);
  auto label = [this](int id) { return static_cast<QLabel*>(Control(id)); };
  auto group = [this](int id) { return static_cast<QGroupBox*>(Control(id)); };
  label(IDC_CAN_ID_LABEL)->setText(variant ? UiTextOfId(934) : QStringLiteral("CAN ID"));
  group(IDC_ANALOGUE_GROUP)->setTitle(variant ? UiTextOfId(936) : UiTextOfId(480));
  group(IDC_RELAY_GROUP)->setTitle(variant ? UiTextOfId(935) : UiTextOfId(479));
  label(IDC_INHIBIT_LABEL)->setText(variant ? QStringLiteral("EolTrips") : UiTextOfId(487));
  label(IDC_EVENT_LABEL)->setText(variant ? QStringLiteral("EolRunTime") : UiTextOfId(488));
  if (!variant) {
    const char* rows[] = {"AL-E", "AL-F", "AL-O", "AL-S"};
    for (int r = 0; r < 4; ++r) label(IDC_ROW_E + r)->setText(QString::fromLatin1(rows[r]));
  }
}

void CPV12Dlg::EnableConfigControls(bool enable, bool variant) {
  const int together[] = {IDC_SENSORS,  IDC_RATIO_FIRST, IDC_TARE,      IDC_LIMIT_E,  IDC_LIMIT_F,
                          IDC_LIMIT_O,  IDC_LIMIT_S,     IDC_DIFFERENCE, IDC_CAN_ID,  IDC_HEARTBEAT,
                          IDC_COB_ID,   IDC_FULL_SCALE,  IDC_OFFSET,    IDC_TARE_PAYLOAD, IDC_RECORD,
                          IDC_LIMIT_VALUE};
  for (int id : together) Control(id)->setEnabled(enable);
  for (int id = IDC_TYPE_QJ1; id <= IDC_TYPE_QJ2000; ++id) Control(id)->setEnabled(enable);
  for (int id = IDC_OPENER_E; id < IDC_OPENER_E + 8; ++id) Control(id)->setEnabled(enable);
  // For the variant these four hold fixed entries or counters, so they stay disabled even while
  // the rest is enabled.
  for (int id : {IDC_UNIT, IDC_RATE, IDC_INHIBIT, IDC_EVENT}) Control(id)->setEnabled(enable && !variant);
  Control(IDC_RATIO_SECOND)->setEnabled(false);
  // Disabling also removes the identifier and version of the unit shown so far. Enabling does not
  // touch the write button.
  if (!enable) {
    static_cast<QLabel*>(Control(IDC_ID))->clear();
    static_cast<QLabel*>(Control(IDC_VERSION))->clear();
    m_pWrite->setEnabled(false);
  }
}

// Untouched fields are recalculated from the stored kg, so repeated unit changes add no rounding
// error; typed entries have only their text to convert from.
void CPV12Dlg::SetLoadUnit(int newUnit, int oldUnit) {
  for (const auto& pair : {IDC_TARE_UNIT, IDC_LIMIT_E_UNIT, IDC_LIMIT_F_UNIT, IDC_LIMIT_O_UNIT, IDC_LIMIT_S_UNIT,
                           IDC_DIFFERENCE_UNIT, IDC_FULL_SCALE_UNIT})
    static_cast<QLabel*>(Control(pair))->setText(GetLoadUnitName(newUnit));
  const double factor = GetLoadUnitFactor(oldUnit, newUnit);
  for (int id : kLoadEdits) {
    auto* edit = static_cast<QLineEdit*>(Control(id));
    const auto shown = m_shownLoads.find(id);
    if (shown != m_shownLoads.end() && shown->second.second == edit->text()) {
      // Untouched: shown anew from the unit's kg.
      const QString text = PrintfFixedForUser(shown->second.first * GetLoadUnitFactor(LOAD_KG, newUnit), 0);
      edit->setText(text);
      // The remembered text has to follow the field, or LoadOf would take the new number for a
      // typed entry and convert its rounded value.
      shown->second.second = text;
    } else if (const auto value = ParseUiNumber(edit->text())) {
      // The stored pair is left alone, so the entry still counts as typed. Text that is no number
      // stays as it is, for LoadOf to refuse.
      edit->setText(PrintfFixed(*value * factor, 0));
    }
  }
}
