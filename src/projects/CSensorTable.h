#pragma once
// The permanent copy of the sensor registry: table Sensors of the project database.
//
// The registry (g_arrSensors) is read from the table once when the project page starts and
// written back once when it goes away; in between, device pages and file readers change the
// registry in memory only.
//
// Row <-> registry entry: sensorID <-> the entry's database id (-1 = not stored yet); serial,
// version, calibDate, prodDate, lastUseDate, bShow, bWarn, uploaded and calibPeriod <-> the
// fields of the same name; type and weeksTillCalib are written from the entry but not read
// back (the registry works them out itself; the rows are read in weeksTillCalib order).
class CProjectDatabase;

class CSensorTable {
public:
  // A calibration period (days) below this or above kMaxCalibPeriod reads as kDefaultCalibPeriod.
  static constexpr int kMinCalibPeriod = 300;
  static constexpr int kMaxCalibPeriod = 800;
  static constexpr int kDefaultCalibPeriod = 365;

  // Replaces the registry's entries by the rows of table Sensors, in order of weeksTillCalib.
  // False when the connection does not open or the table cannot be read; the registry is
  // then unchanged. A failure while reading rows keeps the rows read so far and answers false.
  static bool LoadSensorRegistry(CProjectDatabase& db);

  // Writes every registry entry into table Sensors: an entry with id -1, or whose row is no
  // longer there, gets a new row, whose id is then given to the entry; any other entry updates
  // its row. An entry that cannot be written does not stop the others. True when every entry
  // was written.
  static bool SaveSensorRegistry(CProjectDatabase& db);
};
