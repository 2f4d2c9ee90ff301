#pragma once
// Sensor lists: the global registry of every sensor the program has seen, and the operations
// that add or update a sensor in any list (the registry or a measurement file's equipment
// list) by its serial number, with change detection, the sensor type derived from the serial,
// the accessors used by the reports and the sensor list, and the calibration arithmetic.
//
// Serial numbers are 12 characters whose first four name the model. Dates are wall-clock
// values: they compare and subtract by their date and time fields, without time zones. An
// invalid QDateTime stands for "no date".
#include <QDateTime>
#include <QString>

#include "core/SensorReportList.h"

// Every sensor the program has ever seen, in the order first seen. Filled from table Sensors
// at start, extended from any thread, written back at exit.
extern CSensorReportList g_arrSensors;

// Adds or updates a registry entry from a row of table Sensors. False (nothing changed) when
// the serial without blanks is not 12 characters.
bool UpdateSensorRegistry(const QString& serial, const QDateTime& calibDate,
                          const QDateTime& prodDate, const QDateTime& lastUseDate,
                          const QString& version, int sensorID, bool bShow, bool bWarn,
                          bool uploaded, int calibPeriod);

// Adds or updates the entry of a sensor met in a file. False (nothing changed) when the serial
// without blanks is not 12 characters. A later date of use updates the entry; an entry whose
// last use is not known takes any.
bool AddSensorReportItem(CSensorReportList& list, const QString& serial,
                         const QDateTime& calibDate, const QDateTime& prodDate,
                         const QDateTime& lastUseDate, const QString& version, int calibPeriod);

// As AddSensorReportItem for a serial of any length; a sensor whose serial names no known
// model shows `label` as its model text. `calibText` is the calibration date as a user typed
// it, for an instrument whose date is typed (calibDate is what it reads as). Always true.
bool AddSensorReportItemWithLabel(CSensorReportList& list, const QString& serial,
                                  const QDateTime& calibDate, const QDateTime& prodDate,
                                  const QDateTime& lastUseDate, const QString& version,
                                  const QString& label, int calibPeriod, const QString& calibText = QString());

// As AddSensorReportItem with the version as a number: a new entry's version text is the
// number with two decimals, or empty for 0 and -1; an update keeps the entry's version. A
// sensor whose serial names no known model shows `label` as its model text.
bool AddSensorReportItemFloatVersion(CSensorReportList& list, const QString& serial,
                                     const QDateTime& calibDate, const QDateTime& prodDate,
                                     const QDateTime& lastUseDate, float version,
                                     int calibPeriod, const QString& label = QString());

// Type code 1..16 from the serial's four-character prefix; 0 when the serial is not exactly 12
// characters or the prefix is not known.
int GetSensorTypeFromSerial(const QString& serial);

// Accessors of entry i; an index outside the list gives an empty text, the zero date or false.
QString GetSensorSerial(const CSensorReportList& list, int i);
QString GetSensorShortSerial(const CSensorReportList& list, int i);  // last 8 characters
QString GetSensorModelName(const CSensorReportList& list, int i);
QString GetSensorVersion(const CSensorReportList& list, int i);
QDateTime GetSensorCalibDate(const CSensorReportList& list, int i);
// The calibration date as typed (AddSensorReportItemWithLabel); empty for a device's date.
QString GetSensorCalibText(const CSensorReportList& list, int i);

// Whether the calibration was valid when the sensor was last used: true for a test-control
// unit (type 4), when either date is missing, or when the last use lies no more than the
// calibration period after the calibration.
bool IsSensorCalibrationValid(const CSensorReportList& list, int i);

// Recomputes the weeks until entry i's next calibration against the wall clock.
void UpdateWeeksToCalibration(CSensorReportList& list, int i);
