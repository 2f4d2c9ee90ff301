#pragma once
// The wear monitor's own files as the program reads them, downloaded whole from the cloud
// into the project's wear-monitor folder and never written here:
//   "qv.ini"        the device's configuration;
//   "_status_.qvh"  the health of its sensors, beside the ini file.
// One table fixes the section, key, type and default of every qv.ini key the program reads,
// so that every reader gets the same values. Defaults of -1 tell the report that the device
// did not configure the value. Other sections and keys of the files are the device's and are
// ignored.
// rated_speed has two rows: the ride settings read 1.0 when it is missing, the report -1.0.
// CIniEx enters a missing key's default in memory, so each reader uses its own CIniEx.
#include <QString>
#include <QStringList>

class CIniEx;

// The keys of qv.ini, in the order of the table.
enum QVINIKEY : int {
  QVINI_LIFT_ID,
  QVINI_LIFT_SN,
  QVINI_STREET,
  QVINI_ZIP,
  QVINI_CITY,
  QVINI_COUNTRY,
  QVINI_QV_SERIAL,
  QVINI_MAX_LOAD,
  QVINI_SAMPLERATE,
  QVINI_DEBOUNCING_TIME,
  QVINI_REFERENCE_SIGNAL_PORT,
  QVINI_REFERENCE_SIGNAL_POLARITY,
  QVINI_REFERENCE_SIGNAL_ACTIVE,
  QVINI_LEVELLING_SIGNAL_PORT,
  QVINI_LEVELLING_SIGNAL_POLARITY,
  QVINI_LEVELLING_SIGNAL_ACTIVE,
  QVINI_INTRUSION_SIGNAL_PORT,
  QVINI_INTRUSION_SIGNAL_ACTIVE,
  QVINI_COLLECTIVEFAULT_SIGNAL_PORT,
  QVINI_COLLECTIVEFAULT_SIGNAL_ACTIVE,
  QVINI_EXTERNAL_SIGNAL_PORT,
  QVINI_EXTERNAL_SIGNAL_ACTIVE,
  QVINI_APS_DISTANCE_CALC_FACTOR,
  QVINI_NUMBER_OF_DOORS,
  QVINI_PANELMONITORING,
  QVINI_DOOR1_CLOSE_SIGNAL_PORT,
  QVINI_DOOR1_OPEN_SIGNAL_PORT,
  QVINI_DOOR2_CLOSE_SIGNAL_PORT,
  QVINI_DOOR2_OPEN_SIGNAL_PORT,
  QVINI_DOOR3_CLOSE_SIGNAL_PORT,
  QVINI_DOOR3_OPEN_SIGNAL_PORT,
  QVINI_DOOR4_CLOSE_SIGNAL_PORT,
  QVINI_DOOR4_OPEN_SIGNAL_PORT,
  QVINI_DOOR1_CLOSE_SIGNAL_POLARITY,
  QVINI_DOOR1_OPEN_SIGNAL_POLARITY,
  QVINI_DOOR2_CLOSE_SIGNAL_POLARITY,
  QVINI_DOOR2_OPEN_SIGNAL_POLARITY,
  QVINI_DOOR1_CLOSE_TIME,
  QVINI_DOOR1_OPEN_TIME,
  QVINI_DOOR2_CLOSE_TIME,
  QVINI_DOOR2_OPEN_TIME,
  QVINI_DOOR1_CURRENT_SENSOR_PORT,
  QVINI_DOOR2_CURRENT_SENSOR_PORT,
  QVINI_LAST_DOOR_ACTION,
  QVINI_MAXTIMELEVELLINGSEC,
  QVINI_LIMITJERKUP,
  QVINI_LIMITJERKDOWN,
  QVINI_LIMITACCUP,
  QVINI_LIMITACCDOWN,
  QVINI_LIMITCREAPUP,
  QVINI_LIMITCREAPDOWN,
  QVINI_LIMITSPEEDSTART,
  QVINI_INTEGRATIONCONSTANT,
  QVINI_MAX_TRIP_DURATION,
  QVINI_LOADOFFSETUP,
  QVINI_LOADOFFSETDOWN,
  QVINI_KPISTATSSPAN,
  QVINI_UCM_MIN_DISTANCE,
  QVINI_MAX_UCM_TIME,
  QVINI_RATED_SPEED,
  QVINI_RATED_SPEED_REPORT,
  QVINI_INSPECTION_SPEED,
  QVINI_THRESHOLD_ROLLBACK,
  QVINI_SPEED_LOWER_LIMIT_PERCENTAGE,
  QVINI_SPEED_UPPER_LIMIT_PERCENTAGE,
  QVINI_LOAD_TENSIONING_LEVEL,
  QVINI_LEVELLING_MAX_DEVIATION,
  QVINI_LOAD_TENSIONING_COMMONNESS,
  QVINI_LOAD_TENSIONING_COMMONNESS_INTERVAL,
  QVINI_MAX_DOOR_REVISION,
  QVINI_MAX_DOOR_REVISION_COMMONNESS,
  QVINI_MAX_DOOR_REVISION_COMMONNESS_INTERVAL,
  QVINI_MAX_DOOR_CYCLES,
  QVINI_MAX_DOOR_CYCLES_COMMONNESS,
  QVINI_MAX_DOOR_CYCLES_COMMONNESS_INTERVAL,
  QVINI_FLOOR_COUNT,
  QVINI_REAL_CAR_WEIGHT,
  QVINI_SUSPENSION,
  QVINI_MAIN_ENTRANCE,
  QVINI_COUNT
};

enum class QVINITYPE { Text, Int, Float };

struct QVINIKEYDEF {
  const char* section;
  const char* key;
  QVINITYPE type;
  double defaultValue;  // of Int and Float keys; Text keys default to the empty text
};

// The row of `key`.
const QVINIKEYDEF& QvIniKeyDef(QVINIKEY key);

// The value of `key` as its type reads it, with the table's default when the file lacks it.
QString QvIniText(CIniEx& ini, QVINIKEY key);
int QvIniInt(CIniEx& ini, QVINIKEY key);
float QvIniFloat(CIniEx& ini, QVINIKEY key);

// File names inside the wear-monitor folder.
QString QvIniFileName();
QString QvStatusFileName();
// The status file beside the ini file `iniPath` (the file of that name in the same folder).
QString QvStatusPathOf(const QString& iniPath);

// The section of the status file and its keys (all text, default empty): "OK" a working
// sensor, "NA" a sensor that is not present, anything else a fault. Blanks mean nothing.
QString SensorHealthSection();
// sens_acc, sens_aps, sens_cur_door1, sens_cur_door2, sens_cur_motor, sens_ls1..12, switch_1..8.
QStringList SensorHealthKeys();
// The value of `key` in the status file with its blanks removed; empty when missing.
QString SensorHealthValue(CIniEx& status, const QString& key);
