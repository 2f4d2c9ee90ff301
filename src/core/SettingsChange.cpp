/*
 * Carries an edit on the settings page into the profile in two steps that share no state but the
 * profile itself. ActOnSettingChange must run first, since it finds the old unit or tab state by
 * reading the key that WriteSettingItem then overwrites. Both look up a record by handle, and the
 * record, not the grid item, names the key and the kind of value stored. A message is only handed
 * back for the caller to post, while converted scalings are already in the profile on return.
 */
#include "core/SettingsChange.h"

#include "core/NumericHelpers.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "core/SettingsTable.h"
#include "platform/WindowMessages.h"

namespace {

constexpr int kAccelerationItem = 1;

struct POSTINGITEM {
  int hItem;
  unsigned nMessage;
  int nOldDefault;  // the old value when the key is absent
};

// Handles are item positions in BuildSettingsTable, so an item inserted before them there shifts
// these numbers. Pressure (6) has no entry and is only written.
constexpr POSTINGITEM kPostingItems[] = {
    {3, WM_UNIT_SPEED_CHANGED, 0},    {4, WM_UNIT_DISTANCE_CHANGED, 0}, {5, WM_UNIT_LOAD_CHANGED, 0},
    {7, WM_UNIT_DIAMETER_CHANGED, 0}, {8, WM_UNIT_ROPE_DIAMETER_CHANGED, 0}, {71, WM_SHOW_TAV_TAB, 1},
    {72, WM_SHOW_VR3_TAB, 1},         {73, WM_SHOW_NADR_TAB, 1},          {74, WM_SHOW_PV12_TAB, 1},
};

const GRIDITEM* FindRecord(const QList<GRIDITEM>& items, int handle) {
  for (const GRIDITEM& record : items) {
    if (record.hItem == handle) return &record;
  }
  return nullptr;
}

bool Usable(const GRIDVALUE* item, int type) { return item && !item->bUndefined && item->nType == type; }

MANUALSCALING Rescale(const QList<GRIDITEM>& items, const GRIDVALUE* item, int manualScalingItem) {
  const GRIDITEM* unitRecord = FindRecord(items, kAccelerationItem);
  const QString unitSection = unitRecord ? unitRecord->strSection : QStringLiteral("Units");
  const QString unitKey = unitRecord ? unitRecord->strKey : QStringLiteral("Acceleration");
  // Has to be read before the new unit is stored; afterwards both units would be equal and the
  // scalings would stay unconverted.
  const int oldUnit = GetProfileInt(unitSection, unitKey, 0);
  // Falls back to 0 as WriteSettingItem does, so the scalings are converted to the very unit that
  // gets stored.
  const int newUnit = GridIntValue(item).value_or(0);
  const int decimals = GetAccUnitDecimals(newUnit);
  const double factor = GetAccUnitFactor(oldUnit, newUnit);

  MANUALSCALING scaling;
  scaling.nFirstItem = manualScalingItem;
  scaling.strFormat = ManualScalingFormat(newUnit);
  for (int k = 0; k < 3; ++k) {
    const GRIDITEM* record = FindRecord(items, manualScalingItem + k);
    // A scaling without a record keeps 0.0 in its slot; the others are still tried.
    if (!record) continue;
    const double old = DecimalFromProfile(GetProfileInt(record->strSection, record->strKey, 200));
    // From m/s² to g, 2.00 × 0.10197 = 0.20394 is rounded to 0.204, the three decimals the new
    // format shows, and stored as 204.
    const double value = RoundTo(old * factor, decimals);
    WriteProfileInt(record->strSection, record->strKey, DecimalToProfile(value));
    scaling.values[static_cast<size_t>(k)] = value;
  }
  return scaling;
}

}  // namespace

std::optional<int> GridIntValue(const GRIDVALUE* item) {
  if (!item || item->bUndefined || (item->nType != IT_COMBO && item->nType != IT_INTEGER)) return std::nullopt;
  return item->nValue;
}

SETTINGACTION ActOnSettingChange(const QList<GRIDITEM>& items, int handle, const GRIDVALUE* item,
                                 int manualScalingItem) {
  SETTINGACTION action;
  if (handle == kAccelerationItem) {
    action.scaling = Rescale(items, item, manualScalingItem);
    return action;
  }
  for (const POSTINGITEM& posting : kPostingItems) {
    if (posting.hItem != handle) continue;
    const GRIDITEM* record = FindRecord(items, handle);
    const int old = record ? GetProfileInt(record->strSection, record->strKey, posting.nOldDefault) : posting.nOldDefault;
    action.post = SETTINGPOST{posting.nMessage, static_cast<WPARAM>(GridIntValue(item).value_or(0)),
                              static_cast<LPARAM>(old)};
  }
  return action;
}

bool WriteSettingItem(const QList<GRIDITEM>& items, int handle, const GRIDVALUE* item, double displayScale) {
  const GRIDITEM* record = FindRecord(items, handle);
  if (!record) return false;
  const QString& section = record->strSection;
  const QString& key = record->strKey;
  switch (record->nKind) {
    case IT_INTEGER:
    case IT_COMBO:
      WriteProfileInt(section, key, GridIntValue(item).value_or(0));
      return true;
    case IT_BOOLEAN:
      WriteProfileInt(section, key, Usable(item, IT_BOOLEAN) && item->bValue ? 1 : 0);
      return true;
    case IT_DOUBLE:
      WriteProfileInt(section, key, DecimalToProfile(Usable(item, IT_DOUBLE) ? item->dValue : 0.0));
      return true;
    case IT_COLOR:
      WriteProfileInt(section, key, static_cast<int>(Usable(item, IT_COLOR) ? item->clrValue : RGB(255, 255, 255)));
      return true;
    case IT_FONT:
      // A font has no fallback, so the stored face and size stay as they are.
      if (!Usable(item, IT_FONT)) return false;
      // The record's own key is empty for a font, which is why both key names are spelled out
      // here.
      WriteProfileInt(section, QStringLiteral("fntSizeV3"), FontPointsForProfile(item->font.nHeight, displayScale));
      WriteProfileString(section, QStringLiteral("fntName"), item->font.strFaceName);
      return true;
    case IT_STRING:
    case IT_TEXT:
    case IT_FILE: {
      QString text;
      if (item && !item->bUndefined) {
        if (item->nType == IT_STRING || item->nType == IT_TEXT || item->nType == IT_FILE ||
            item->nType == IT_FOLDER) {
          text = item->strValue;
        } else if (item->nType == IT_COMBO && item->nValue >= 0 && item->nValue < item->choices.size()) {
          // A combo's index is turned into its text; an index outside the choices leaves `text`
          // empty, and the empty text is written.
          text = item->choices[item->nValue];
        }
      }
      WriteProfileString(section, key, text);
      return true;
    }
    default:
      return false;
  }
}
