#pragma once
// One sensor or measuring unit: serial number, model, calibration and use dates. The record
// of the global sensor registry (mirrored in table Sensors) and of every measurement file's
// equipment list.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "platform/LocalZoneOfThread.h"

// The zero date of the stored date format, 1899-12-30 00:00, a valid date.
inline QDateTime SensorZeroDate() { return LocalDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

struct SENSORREPORTITEM {
  QString serial;              // 12 characters, blanks removed
  int type = 0;                // code from the serial's prefix; 0 = not recognised
  QDateTime calibDate = SensorZeroDate();    // last calibration; invalid = none known
  QDateTime prodDate = SensorZeroDate();     // production
  QDateTime lastUseDate = SensorZeroDate();  // latest measurement seen with this sensor
  QString version;             // hardware or firmware version text, e.g. "2.00"
  QString label;               // model text shown when the type is 0
  QString calibText;           // the calibration date as a user typed it (an instrument without
                               // a device clock); shown where it reads as no date
  int sensorID = -1;           // row of table Sensors; -1 = not stored yet
  bool bShow = false;          // kept with the database row
  bool bWarn = false;          // calibration warning wanted
  bool uploaded = false;       // kept with the database row; cleared by changes from files
  int weeksTillCalib = 0;      // whole weeks until calibration is due; 999 = no valid date
  int calibPeriod = 0;         // calibration interval in days

  friend bool operator==(const SENSORREPORTITEM&, const SENSORREPORTITEM&) = default;
};
