/*
 * Moves the replay settings between the profile, the device's qv.ini and an in-memory array of
 * doubles. One table, indexed by the setting's enum value, steers the profile side: its kind picks
 * integer or 4-byte binary storage, and reading and writing both walk it from end to end. A second
 * table pairs qv.ini keys with the settings they fill. Loading from qv.ini changes only the object
 * passed in, so the values reach the profile when WriteVtSettings is called. VtSettingsProblem is
 * a separate step that no function here calls, so checking is up to the caller.
 */
#include "rideanalyser/VtSettings.h"

#include <QDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

#include "core/CIniEx.h"
#include "core/Profile.h"
#include "wearmonitor/QvIniKeys.h"

namespace {

const char* const kVtSection = "VT_Settings";
constexpr std::uint8_t kVtNoIniKey = 0xFF;

using K = VTSETTINGKIND;
// The row order must match VTSETTING, because the enum value is the index. A setting inserted in
// only one of them shifts the later keys, kinds and defaults onto the wrong settings, and a
// missing last row would compile and leave a null key.
const std::array<VTSETTINGDEF, VTS_COUNT> kVtSettingDefs = {{
    {"Samplerate", K::Int, 200},
    {"DebounceFrame", K::Int, 20},
    {"DoorSignalPort", K::Byte, 1},
    {"DoorSignalPolarity", K::Int, 1},
    {"DoorOpenSignalPort", K::Int, 2},
    {"DoorOpenSignalPolarity", K::Int, 1},
    {"Door2SignalPort", K::Byte, 3},
    {"Door2SignalPolarity", K::Int, 1},
    {"Door2OpenSignalPort", K::Int, 4},
    {"Door2OpenSignalPolarity", K::Int, 1},
    {"ReferenceSignalPort", K::Byte, 2},
    {"ReferenceSignalPolarity", K::Int, 1},
    {"LevelSignalPort", K::Byte, 3},
    {"LevelSignalPolarity", K::Int, 1},
    {"PanelMonitoring", K::Int, 0},
    {"NoOfDoors", K::Int, 1},
    {"MaxTravelTime", K::BinFloat, 200.0},
    {"DoorSensorInstalled", K::Int, 1},
    {"DoorOpenTime", K::BinFloat, 2.5},
    {"DoorCloseTime", K::BinFloat, 2.5},
    {"Door2OpenTime", K::BinFloat, 2.5},
    {"Door2CloseTime", K::BinFloat, 2.5},
    {"MaxLevelTime", K::BinFloat, 0.5},
    {"GrenzRuckAuf", K::BinFloat, 0.24},
    {"GrenzRuckAb", K::BinFloat, -0.24},
    {"GrenzBeschlAuf", K::BinFloat, 0.19},
    {"GrenzBeschlAb", K::BinFloat, -0.19},
    {"GrenzSchleichAuf", K::BinFloat, 0.024},
    {"GrenzSchleichAb", K::BinFloat, -0.024},
    {"GrenzGeschw", K::BinFloat, 0.3},
    {"GrenzIntKonst", K::BinFloat, 0.05},
    {"ManTrapTime", K::BinFloat, 0.1},
    {"LoadOffsetUp", K::BinInt, 0},
    {"LoadOffsetDown", K::BinInt, 0},
    {"RatedSpeed", K::BinFloat, 0.0},
    {"InspectionSpeed", K::BinFloat, 0.0},
    {"APSIncInMm", K::BinFloat, 0.0},
    {"thresholdRollbackMM", K::BinFloat, 20.0},
}};

// The qv.ini keys in the order the device file is read, with the setting each one fills.
struct VTINIROW {
  QVINIKEY key;
  VTSETTING setting;
};
// Each row names its target, so the order here need not follow the enum. DoorSensorInstalled has
// no row and keeps its value on a load.
const VTINIROW kVtIniRows[] = {
    {QVINI_SAMPLERATE, VTS_SAMPLERATE},
    {QVINI_DEBOUNCING_TIME, VTS_DEBOUNCE_FRAME},
    {QVINI_DOOR1_CLOSE_SIGNAL_PORT, VTS_DOOR_SIGNAL_PORT},
    {QVINI_DOOR1_CLOSE_SIGNAL_POLARITY, VTS_DOOR_SIGNAL_POLARITY},
    {QVINI_DOOR1_CLOSE_TIME, VTS_DOOR_CLOSE_TIME},
    {QVINI_DOOR1_OPEN_SIGNAL_PORT, VTS_DOOR_OPEN_SIGNAL_PORT},
    {QVINI_DOOR1_OPEN_SIGNAL_POLARITY, VTS_DOOR_OPEN_SIGNAL_POLARITY},
    {QVINI_DOOR1_OPEN_TIME, VTS_DOOR_OPEN_TIME},
    {QVINI_DOOR2_CLOSE_SIGNAL_PORT, VTS_DOOR2_SIGNAL_PORT},
    {QVINI_DOOR2_CLOSE_SIGNAL_POLARITY, VTS_DOOR2_SIGNAL_POLARITY},
    {QVINI_DOOR2_CLOSE_TIME, VTS_DOOR2_CLOSE_TIME},
    {QVINI_DOOR2_OPEN_SIGNAL_PORT, VTS_DOOR2_OPEN_SIGNAL_PORT},
    {QVINI_DOOR2_OPEN_SIGNAL_POLARITY, VTS_DOOR2_OPEN_SIGNAL_POLARITY},
    {QVINI_DOOR2_OPEN_TIME, VTS_DOOR2_OPEN_TIME},
    {QVINI_REFERENCE_SIGNAL_PORT, VTS_REFERENCE_SIGNAL_PORT},
    {QVINI_REFERENCE_SIGNAL_POLARITY, VTS_REFERENCE_SIGNAL_POLARITY},
    {QVINI_LEVELLING_SIGNAL_PORT, VTS_LEVEL_SIGNAL_PORT},
    {QVINI_LEVELLING_SIGNAL_POLARITY, VTS_LEVEL_SIGNAL_POLARITY},
    {QVINI_LAST_DOOR_ACTION, VTS_MAN_TRAP_TIME},
    {QVINI_MAXTIMELEVELLINGSEC, VTS_MAX_LEVEL_TIME},
    {QVINI_LIMITJERKUP, VTS_GRENZ_RUCK_AUF},
    {QVINI_LIMITJERKDOWN, VTS_GRENZ_RUCK_AB},
    {QVINI_LIMITACCUP, VTS_GRENZ_BESCHL_AUF},
    {QVINI_LIMITACCDOWN, VTS_GRENZ_BESCHL_AB},
    {QVINI_LIMITCREAPUP, VTS_GRENZ_SCHLEICH_AUF},
    {QVINI_LIMITCREAPDOWN, VTS_GRENZ_SCHLEICH_AB},
    {QVINI_LIMITSPEEDSTART, VTS_GRENZ_GESCHW},
    {QVINI_INTEGRATIONCONSTANT, VTS_GRENZ_INT_KONST},
    {QVINI_MAX_TRIP_DURATION, VTS_MAX_TRAVEL_TIME},
    {QVINI_LOADOFFSETUP, VTS_LOAD_OFFSET_UP},
    {QVINI_LOADOFFSETDOWN, VTS_LOAD_OFFSET_DOWN},
    {QVINI_RATED_SPEED, VTS_RATED_SPEED},
    {QVINI_INSPECTION_SPEED, VTS_INSPECTION_SPEED},
    {QVINI_APS_DISTANCE_CALC_FACTOR, VTS_APS_INC_IN_MM},
    {QVINI_NUMBER_OF_DOORS, VTS_NO_OF_DOORS},
    {QVINI_PANELMONITORING, VTS_PANEL_MONITORING},
    {QVINI_THRESHOLD_ROLLBACK, VTS_THRESHOLD_ROLLBACK_MM},
};

// Stores the low byte first on any host, so 1 becomes 01 00 00 00. The explicit length is needed
// because zero bytes would otherwise end the array early.
QByteArray VtLittleEndian(std::uint32_t bits) {
  char bytes[4];
  qToLittleEndian(bits, bytes);
  return QByteArray(bytes, 4);
}

}  // namespace

const VTSETTINGDEF& VtSettingDef(VTSETTING setting) { return kVtSettingDefs[static_cast<std::size_t>(setting)]; }

bool VtSettingIsFloat(VTSETTING setting) { return VtSettingDef(setting).kind == VTSETTINGKIND::BinFloat; }

VTSETTINGS DefaultVtSettings() {
  VTSETTINGS s;
  for (int k = 0; k < VTS_COUNT; ++k) {
    const auto setting = static_cast<VTSETTING>(k);
    const double d = VtSettingDef(setting).defaultValue;
    // Float defaults are rounded to single precision so that they equal the same value after a
    // trip through the 4 stored bytes; 0.24 as a double differs from 0.24 as a float.
    s[setting] = VtSettingIsFloat(setting) ? static_cast<double>(static_cast<float>(d)) : d;
  }
  return s;
}

VTSETTINGS ReadVtSettings() {
  VTSETTINGS s = DefaultVtSettings();
  for (int k = 0; k < VTS_COUNT; ++k) {
    const auto setting = static_cast<VTSETTING>(k);
    const VTSETTINGDEF& def = VtSettingDef(setting);
    if (def.kind == VTSETTINGKIND::Int || def.kind == VTSETTINGKIND::Byte) {
      s[setting] = GetProfileInt(kVtSection, def.key, static_cast<int>(def.defaultValue));
      continue;
    }
    const QByteArray stored = GetProfileBinary(kVtSection, def.key);
    if (stored.size() < 4) continue;  // missing or cut short: the default stays
    const std::uint32_t bits = qFromLittleEndian<std::uint32_t>(stored.constData());
    if (def.kind == VTSETTINGKIND::BinInt) {
      s[setting] = static_cast<std::int32_t>(bits);
    } else {
      float f;
      // Copies the bit pattern; a cast would convert the number instead. 0x40200000 gives 2.5
      // here, but a cast would give 1075838976.
      std::memcpy(&f, &bits, sizeof f);
      s[setting] = f;
    }
  }
  return s;
}

void WriteVtSettings(const VTSETTINGS& settings) {
  for (int k = 0; k < VTS_COUNT; ++k) {
    const auto setting = static_cast<VTSETTING>(k);
    const VTSETTINGDEF& def = VtSettingDef(setting);
    switch (def.kind) {
      case VTSETTINGKIND::Int:
      case VTSETTINGKIND::Byte: WriteProfileInt(kVtSection, def.key, settings.Int(setting)); break;
      case VTSETTINGKIND::BinInt:
        // The unsigned cast keeps negative offsets as two's complement: -5 is stored as FB FF FF
        // FF and reads back as -5.
        WriteProfileBinary(kVtSection, def.key, VtLittleEndian(static_cast<std::uint32_t>(settings.Int(setting))));
        break;
      case VTSETTINGKIND::BinFloat: {
        const float f = settings.Float(setting);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        WriteProfileBinary(kVtSection, def.key, VtLittleEndian(bits));
        break;
      }
    }
  }
}

bool LoadVtSettingsFromIni(const QString& path, VTSETTINGS& settings) {
  CIniEx ini;
  if (!ini.Open(path)) return false;
  for (const VTINIROW& row : kVtIniRows) {
    // The key's type in qv.ini picks the reader; the setting's own kind matters only for the byte
    // mask below.
    if (QvIniKeyDef(row.key).type == QVINITYPE::Float) {
      settings[row.setting] = QvIniFloat(ini, row.key);
    } else {
      const int value = QvIniInt(ini, row.key);
      // Byte settings keep the low 8 bits, so 258 becomes 2 and -1 becomes 255.
      settings[row.setting] = VtSettingDef(row.setting).kind == VTSETTINGKIND::Byte ? (value & 0xFF) : value;
    }
  }
  return true;
}

QString VtSettingsProblem(const VTSETTINGS& settings) {
  const int rate = settings.Int(VTS_SAMPLERATE);
  // At 327 Hz, 200 s take 65400 samples; at 328 Hz they would take 65600, more than 65535.
  if (rate < 1 || rate > kVtMaxSampleRate)
    return QStringLiteral("The sample rate must lie between 1 and %1 Hz.").arg(kVtMaxSampleRate);
  const float maxTravel = settings.Float(VTS_MAX_TRAVEL_TIME);
  // The finite test is needed because NaN and positive infinity both get past the comparison with
  // zero.
  if (!std::isfinite(maxTravel) || maxTravel <= 0.0f)
    return QStringLiteral("The maximum travel time must be a positive number of seconds.");
  return {};
}

QString VtSettingsIniPath(const QString& dataRoot, int projectDataId) {
  return QDir(dataRoot).filePath(QStringLiteral("Projects/projdt%1/OSTREL/qv.ini").arg(projectDataId));
}
