#pragma once
// Conversion of one test of a project imported from the older inspection program: the part
// of its measurement (a row of table "Diagnose" and a graph file) that lies in the test's
// time window becomes the program's own per-test files, "LOAD%04d.TML" for each load graph
// and "ACCEL%03d.TML" for each acceleration graph, in the test's folder.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "platform/COleDateTime.h"

// Graph kinds of the older graph files.
inline constexpr int kOldGraphLoad = 130;
inline constexpr int kOldGraphAcceleration = 131;

struct NADROLDMEASUREMENT {
  int measurementId = 0;     // DataID of the row in "Diagnose"
  int firstFileNumber = 0;   // number of the first file
  QString oldDataFolder;     // the older program's data folder the user chose
  QString oldFolder;         // the graph files' folder below it, as the older database names it
  QString testFolder;        // full path of the test folder (made when missing)
  double start = 0.0;        // window start in seconds (negative counts as 0)
  double end = -1.0;         // window end in seconds; -1.0: up to the end of the graph
  bool accelerationWanted = true;
  bool loadWanted = true;
  int ropeSensorType = 0;    // SeilSensorType of the older project
  double suspensionRatio = 1.0;
  COleDateTime projectCreated;  // the older project's creation date, for titles without a date
};

// Converts the measurement. True when every graph record of the file was processed; false
// when the test folder cannot be made, the row or the graph file is missing, a record is
// damaged or a graph holds fewer values than its window (files already written stay).
// Files that cannot be saved are left out. Written files never replace existing ones.
// `notes` (optional) receives what was mended on the way.
bool ConvertOldMeasurements(const QSqlDatabase& oldDatabase, const NADROLDMEASUREMENT& measurement,
                            QStringList* notes = nullptr);
