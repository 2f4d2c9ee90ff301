/*
 * Gives typed access to the settings of a device's ini file through one table, and names the
 * status file and its sensor entries. The number of a QVINIKEY is its row in the table; the row
 * supplies section, key and default, and one of three readers asks the CIniEx for a text, an int
 * or a float. Sensor values go another way: their key names are built in code and looked up in one
 * section of the status file, as text. The readers do not check the type noted in the row, so the
 * caller has to pick the fitting one.
 */
#include "wearmonitor/QvIniKeys.h"

#include <QFileInfo>
#include <QDir>

#include <array>

#include "core/CIniEx.h"

namespace {
// Rows are found by position, so they must stand in the order of the QVINIKEY values named beside
// them; two swapped rows would still compile and read the wrong settings. The size is fixed at
// QVINI_COUNT: a surplus row does not compile, but a missing one leaves a value-initialized row at
// the end. The last column is the default for Int and Float rows. Entry rated_speed stands here
// twice, with 1.0 and with -1.0, so the key chosen decides whether a missing entry looks like a
// usable speed or a negative marker.
constexpr std::array<QVINIKEYDEF, QVINI_COUNT> kQvIniKeys{{
    {"general", "lift_id", QVINITYPE::Text, 0},  // QVINI_LIFT_ID
    {"general", "lift_sn", QVINITYPE::Text, 0},  // QVINI_LIFT_SN
    {"general", "street", QVINITYPE::Text, 0},  // QVINI_STREET
    {"general", "zip", QVINITYPE::Text, 0},  // QVINI_ZIP
    {"general", "city", QVINITYPE::Text, 0},  // QVINI_CITY
    {"general", "country", QVINITYPE::Text, 0},  // QVINI_COUNTRY
    {"general", "qv_serial", QVINITYPE::Text, 0},  // QVINI_QV_SERIAL
    {"weight", "max_load", QVINITYPE::Int, 0},  // QVINI_MAX_LOAD
    {"control", "samplerate", QVINITYPE::Int, 200},  // QVINI_SAMPLERATE
    {"external_hardware", "debouncing_time", QVINITYPE::Int, 20},  // QVINI_DEBOUNCING_TIME
    {"external_hardware", "reference_signal_port", QVINITYPE::Int, 255},  // QVINI_REFERENCE_SIGNAL_PORT
    {"external_hardware", "reference_signal_polarity", QVINITYPE::Int, 1},  // QVINI_REFERENCE_SIGNAL_POLARITY
    {"external_hardware", "reference_signal_active", QVINITYPE::Int, 0},  // QVINI_REFERENCE_SIGNAL_ACTIVE
    {"external_hardware", "levelling_signal_port", QVINITYPE::Int, 255},  // QVINI_LEVELLING_SIGNAL_PORT
    {"external_hardware", "levelling_signal_polarity", QVINITYPE::Int, 1},  // QVINI_LEVELLING_SIGNAL_POLARITY
    {"external_hardware", "levelling_signal_active", QVINITYPE::Int, 0},  // QVINI_LEVELLING_SIGNAL_ACTIVE
    {"external_hardware", "intrusion_signal_port", QVINITYPE::Int, 255},  // QVINI_INTRUSION_SIGNAL_PORT
    {"external_hardware", "intrusion_signal_active", QVINITYPE::Int, 0},  // QVINI_INTRUSION_SIGNAL_ACTIVE
    {"external_hardware", "collectivefault_signal_port", QVINITYPE::Int, 255},  // QVINI_COLLECTIVEFAULT_SIGNAL_PORT
    {"external_hardware", "collectivefault_signal_active", QVINITYPE::Int, 0},  // QVINI_COLLECTIVEFAULT_SIGNAL_ACTIVE
    {"external_hardware", "external_signal_port", QVINITYPE::Int, 255},  // QVINI_EXTERNAL_SIGNAL_PORT
    {"external_hardware", "external_signal_active", QVINITYPE::Int, 0},  // QVINI_EXTERNAL_SIGNAL_ACTIVE
    {"external_hardware", "aps_distance_calc_factor", QVINITYPE::Float, 0.0},  // QVINI_APS_DISTANCE_CALC_FACTOR
    {"door", "number_of_doors", QVINITYPE::Int, 1},  // QVINI_NUMBER_OF_DOORS
    {"door", "panelmonitoring", QVINITYPE::Int, 0},  // QVINI_PANELMONITORING
    {"door", "door1_close_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR1_CLOSE_SIGNAL_PORT
    {"door", "door1_open_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR1_OPEN_SIGNAL_PORT
    {"door", "door2_close_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR2_CLOSE_SIGNAL_PORT
    {"door", "door2_open_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR2_OPEN_SIGNAL_PORT
    {"door", "door3_close_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR3_CLOSE_SIGNAL_PORT
    {"door", "door3_open_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR3_OPEN_SIGNAL_PORT
    {"door", "door4_close_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR4_CLOSE_SIGNAL_PORT
    {"door", "door4_open_signal_port", QVINITYPE::Int, 255},  // QVINI_DOOR4_OPEN_SIGNAL_PORT
    {"door", "door1_close_signal_polarity", QVINITYPE::Int, 1},  // QVINI_DOOR1_CLOSE_SIGNAL_POLARITY
    {"door", "door1_open_signal_polarity", QVINITYPE::Int, 1},  // QVINI_DOOR1_OPEN_SIGNAL_POLARITY
    {"door", "door2_close_signal_polarity", QVINITYPE::Int, 1},  // QVINI_DOOR2_CLOSE_SIGNAL_POLARITY
    {"door", "door2_open_signal_polarity", QVINITYPE::Int, 1},  // QVINI_DOOR2_OPEN_SIGNAL_POLARITY
    {"door", "door1_close_time", QVINITYPE::Float, 10.0},  // QVINI_DOOR1_CLOSE_TIME
    {"door", "door1_open_time", QVINITYPE::Float, 10.0},  // QVINI_DOOR1_OPEN_TIME
    {"door", "door2_close_time", QVINITYPE::Float, 10.0},  // QVINI_DOOR2_CLOSE_TIME
    {"door", "door2_open_time", QVINITYPE::Float, 10.0},  // QVINI_DOOR2_OPEN_TIME
    {"door", "door1_current_sensor_port", QVINITYPE::Int, 255},  // QVINI_DOOR1_CURRENT_SENSOR_PORT
    {"door", "door2_current_sensor_port", QVINITYPE::Int, 255},  // QVINI_DOOR2_CURRENT_SENSOR_PORT
    {"door", "last_door_action", QVINITYPE::Float, 0.0},  // QVINI_LAST_DOOR_ACTION
    {"evaluation", "maxtimelevellingsec", QVINITYPE::Float, 8.0},  // QVINI_MAXTIMELEVELLINGSEC
    {"evaluation", "limitjerkup", QVINITYPE::Float, 0.35},  // QVINI_LIMITJERKUP
    {"evaluation", "limitjerkdown", QVINITYPE::Float, -0.35},  // QVINI_LIMITJERKDOWN
    {"evaluation", "limitaccup", QVINITYPE::Float, 0.19},  // QVINI_LIMITACCUP
    {"evaluation", "limitaccdown", QVINITYPE::Float, -0.19},  // QVINI_LIMITACCDOWN
    {"evaluation", "limitcreapup", QVINITYPE::Float, 0.1},  // QVINI_LIMITCREAPUP
    {"evaluation", "limitcreapdown", QVINITYPE::Float, -0.1},  // QVINI_LIMITCREAPDOWN
    {"evaluation", "limitspeedstart", QVINITYPE::Float, 0.3},  // QVINI_LIMITSPEEDSTART
    {"evaluation", "integrationconstant", QVINITYPE::Float, 0.05},  // QVINI_INTEGRATIONCONSTANT
    {"evaluation", "max_trip_duration", QVINITYPE::Float, 200.0},  // QVINI_MAX_TRIP_DURATION
    {"evaluation", "loadoffsetup", QVINITYPE::Int, -1000},  // QVINI_LOADOFFSETUP
    {"evaluation", "loadoffsetdown", QVINITYPE::Int, -1000},  // QVINI_LOADOFFSETDOWN
    {"evaluation", "kpistatsspan", QVINITYPE::Int, -1},  // QVINI_KPISTATSSPAN
    {"evaluation", "ucm_min_distance", QVINITYPE::Float, -1.0},  // QVINI_UCM_MIN_DISTANCE
    {"evaluation", "max_ucm_time", QVINITYPE::Float, -1.0},  // QVINI_MAX_UCM_TIME
    {"engine", "rated_speed", QVINITYPE::Float, 1.0},  // QVINI_RATED_SPEED
    {"engine", "rated_speed", QVINITYPE::Float, -1.0},  // QVINI_RATED_SPEED_REPORT
    {"engine", "inspection_speed", QVINITYPE::Float, 0.3},  // QVINI_INSPECTION_SPEED
    {"messaging", "threshold_rollback", QVINITYPE::Float, 0.0},  // QVINI_THRESHOLD_ROLLBACK
    {"messaging", "speed_lower_limit_percentage", QVINITYPE::Float, -1.0},  // QVINI_SPEED_LOWER_LIMIT_PERCENTAGE
    {"messaging", "speed_upper_limit_percentage", QVINITYPE::Float, -1.0},  // QVINI_SPEED_UPPER_LIMIT_PERCENTAGE
    {"messaging", "load_tensioning_level", QVINITYPE::Float, -1.0},  // QVINI_LOAD_TENSIONING_LEVEL
    {"messaging", "levelling_max_deviation", QVINITYPE::Float, -1.0},  // QVINI_LEVELLING_MAX_DEVIATION
    {"messaging", "load_tensioning_commonness", QVINITYPE::Int, -1},  // QVINI_LOAD_TENSIONING_COMMONNESS
    {"messaging", "load_tensioning_commonness_interval", QVINITYPE::Int, -1},  // QVINI_LOAD_TENSIONING_COMMONNESS_INTERVAL
    {"messaging", "max_door_revision", QVINITYPE::Int, -1},  // QVINI_MAX_DOOR_REVISION
    {"messaging", "max_door_revision_commonness", QVINITYPE::Int, -1},  // QVINI_MAX_DOOR_REVISION_COMMONNESS
    {"messaging", "max_door_revision_commonness_interval", QVINITYPE::Int, -1},  // QVINI_MAX_DOOR_REVISION_COMMONNESS_INTERVAL
    {"messaging", "max_door_cycles", QVINITYPE::Int, -1},  // QVINI_MAX_DOOR_CYCLES
    {"messaging", "max_door_cycles_commonness", QVINITYPE::Int, -1},  // QVINI_MAX_DOOR_CYCLES_COMMONNESS
    {"messaging", "max_door_cycles_commonness_interval", QVINITYPE::Int, -1},  // QVINI_MAX_DOOR_CYCLES_COMMONNESS_INTERVAL
    {"floor_settings", "floor_count", QVINITYPE::Int, -1},  // QVINI_FLOOR_COUNT
    {"cabin", "real_car_weight", QVINITYPE::Int, -1},  // QVINI_REAL_CAR_WEIGHT
    {"suspension_means", "suspension", QVINITYPE::Int, -1},  // QVINI_SUSPENSION
    {"shaft", "main_entrance", QVINITYPE::Float, -1.0},  // QVINI_MAIN_ENTRANCE
}};
}  // namespace

// The at() call checks the range: a number outside the table, QVINI_COUNT included, throws
// std::out_of_range instead of reading past the array. A negative number turns into a huge size_t
// and is caught the same way. The reference points into the constant table, so it stays valid
// after the call.
const QVINIKEYDEF& QvIniKeyDef(QVINIKEY key) { return kQvIniKeys.at(static_cast<size_t>(key)); }

// Hands over an empty default instead of the row's defaultValue, which is a number and has no
// meaning for text rows.
QString QvIniText(CIniEx& ini, QVINIKEY key) {
  const QVINIKEYDEF& d = QvIniKeyDef(key);
  return ini.GetValue(QLatin1String(d.section), QLatin1String(d.key), QString());
}

// The default column also holds fractions for other rows, hence the cast. The defaults of Int rows
// are whole numbers, so 255 or -1000 come through exactly; with a Float row the fraction would be
// cut off, 0.35 becoming 0.
int QvIniInt(CIniEx& ini, QVINIKEY key) {
  const QVINIKEYDEF& d = QvIniKeyDef(key);
  return ini.GetIntValue(QLatin1String(d.section), QLatin1String(d.key), static_cast<int>(d.defaultValue));
}

// Whole defaults such as -1.0 survive the narrowing to float exactly and can be compared directly.
// A default such as 0.35 becomes the nearest float, which is not equal to the double 0.35.
float QvIniFloat(CIniEx& ini, QVINIKEY key) {
  const QVINIKEYDEF& d = QvIniKeyDef(key);
  return ini.GetDoubleValue(QLatin1String(d.section), QLatin1String(d.key), static_cast<float>(d.defaultValue));
}

// RunOstrelConnTest saves the fetched ini file under this name, so code that looks for the file
// should take the name from here too.
QString QvIniFileName() { return QStringLiteral("qv.ini"); }
QString QvStatusFileName() { return QStringLiteral("_status_.qvh"); }

// Swaps only the file name and keeps the folder: "a/b/qv.ini" gives "a/b/_status_.qvh". It works
// on the path alone, so neither file has to exist.
QString QvStatusPathOf(const QString& iniPath) {
  return QFileInfo(iniPath).dir().filePath(QvStatusFileName());
}

QString SensorHealthSection() { return QStringLiteral("sensor_health"); }

// The order is fixed: five named sensors, then sens_ls1 to sens_ls12, then switch_1 to switch_8,
// 25 keys in all. The numbers start at 1 and have no leading zero. Each key can be passed to
// SensorHealthValue as it is.
QStringList SensorHealthKeys() {
  QStringList keys{"sens_acc", "sens_aps", "sens_cur_door1", "sens_cur_door2", "sens_cur_motor"};
  for (int i = 1; i <= 12; ++i) keys << QStringLiteral("sens_ls%1").arg(i);
  for (int i = 1; i <= 8; ++i) keys << QStringLiteral("switch_%1").arg(i);
  return keys;
}

QString SensorHealthValue(CIniEx& status, const QString& key) {
  QString value = status.GetValue(SensorHealthSection(), key, QString());
  // Blanks and tabs go everywhere in the value, not just at its ends, so "O K" becomes "OK". Other
  // characters and the case stay as they are. A value made only of blanks ends up empty.
  value.remove(QLatin1Char(' '));
  value.remove(QLatin1Char('\t'));
  return value;
}
