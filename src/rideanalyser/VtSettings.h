#pragma once
// The settings of the ride monitor's algorithm replay: 38 values kept in the profile section
// "VT_Settings" (integers as profile integers, the others as 4-byte little-endian binary
// values), shown and edited in CVTSettingDlg, and loadable from the device's qv.ini.
#include <array>
#include <cstdint>

#include <QString>

// The settings in the order the profile is read.
enum VTSETTING : int {
  VTS_SAMPLERATE,
  VTS_DEBOUNCE_FRAME,
  VTS_DOOR_SIGNAL_PORT,
  VTS_DOOR_SIGNAL_POLARITY,
  VTS_DOOR_OPEN_SIGNAL_PORT,
  VTS_DOOR_OPEN_SIGNAL_POLARITY,
  VTS_DOOR2_SIGNAL_PORT,
  VTS_DOOR2_SIGNAL_POLARITY,
  VTS_DOOR2_OPEN_SIGNAL_PORT,
  VTS_DOOR2_OPEN_SIGNAL_POLARITY,
  VTS_REFERENCE_SIGNAL_PORT,
  VTS_REFERENCE_SIGNAL_POLARITY,
  VTS_LEVEL_SIGNAL_PORT,
  VTS_LEVEL_SIGNAL_POLARITY,
  VTS_PANEL_MONITORING,
  VTS_NO_OF_DOORS,
  VTS_MAX_TRAVEL_TIME,
  VTS_DOOR_SENSOR_INSTALLED,
  VTS_DOOR_OPEN_TIME,
  VTS_DOOR_CLOSE_TIME,
  VTS_DOOR2_OPEN_TIME,
  VTS_DOOR2_CLOSE_TIME,
  VTS_MAX_LEVEL_TIME,
  VTS_GRENZ_RUCK_AUF,
  VTS_GRENZ_RUCK_AB,
  VTS_GRENZ_BESCHL_AUF,
  VTS_GRENZ_BESCHL_AB,
  VTS_GRENZ_SCHLEICH_AUF,
  VTS_GRENZ_SCHLEICH_AB,
  VTS_GRENZ_GESCHW,
  VTS_GRENZ_INT_KONST,
  VTS_MAN_TRAP_TIME,
  VTS_LOAD_OFFSET_UP,
  VTS_LOAD_OFFSET_DOWN,
  VTS_RATED_SPEED,
  VTS_INSPECTION_SPEED,
  VTS_APS_INC_IN_MM,
  VTS_THRESHOLD_ROLLBACK_MM,
  VTS_COUNT
};

// How a setting is held: a profile integer (Byte: its entry takes 0..255), or a binary
// profile value holding a float or a 32-bit integer.
enum class VTSETTINGKIND { Int, Byte, BinFloat, BinInt };

struct VTSETTINGDEF {
  const char* key;  // in "VT_Settings"
  VTSETTINGKIND kind;
  double defaultValue;
};

const VTSETTINGDEF& VtSettingDef(VTSETTING setting);
bool VtSettingIsFloat(VTSETTING setting);

// The values; integer settings hold whole numbers, float settings single-precision values.
struct VTSETTINGS {
  std::array<double, VTS_COUNT> values{};
  double operator[](VTSETTING s) const { return values[static_cast<std::size_t>(s)]; }
  double& operator[](VTSETTING s) { return values[static_cast<std::size_t>(s)]; }
  int Int(VTSETTING s) const { return static_cast<int>((*this)[s]); }
  float Float(VTSETTING s) const { return static_cast<float>((*this)[s]); }
};

VTSETTINGS DefaultVtSettings();

// Reads all settings from "VT_Settings"; a missing value, and a binary value shorter than
// 4 bytes, takes its default (only the first 4 bytes of a longer one are read).
VTSETTINGS ReadVtSettings();
// Writes all settings back.
void WriteVtSettings(const VTSETTINGS& settings);

// Loads the settings that qv.ini holds (37 of them; "DoorSensorInstalled" stays) with the
// file's defaults for missing keys; the file is never written. False, changing nothing, when
// the file cannot be opened.
bool LoadVtSettingsFromIni(const QString& path, VTSETTINGS& settings);

// The checks that keep the replay's arithmetic sound: the sample rate 1..327 Hz (a ring of
// 200 s must fit in 65535 samples) and a positive, finite maximum travel time. An empty text
// when the settings are usable, else the reason.
inline constexpr int kVtMaxSampleRate = 327;
QString VtSettingsProblem(const VTSETTINGS& settings);

// The replay's settings file of a project: <data root>/Projects/projdt<id>/OSTREL/qv.ini.
QString VtSettingsIniPath(const QString& dataRoot, int projectDataId);
