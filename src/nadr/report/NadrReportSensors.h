#pragma once
// The measuring equipment of an inspection measurement, for the inspection report's
// equipment list: the sensor unit, load device and rope sensors, and pressure sensor of the
// tests' recordings, the test-control unit of PROJDATA.TML and, when the set says so, the
// load device of its weighing files. Each device or sensor is listed once, in the order
// first met. Files that cannot be read add nothing.
#include <QString>

#include <vector>

#include "core/SensorReportList.h"
#include "nadr/eval/SINGLENADRTESTITEM.h"

struct NADRPROJECTFACTS;

// Rebuilds `list` from the tests' files, PROJDATA.TML and, with the weighing option of a
// valid project record, the weighing files ("tieweigh.tml" only for a tie-down
// compensation, `typeCompensation` 2).
void CollectNadrReportSensors(CSensorReportList& list, const QString& measurementFolder,
                              const std::vector<SINGLENADRTESTITEM>& tests, const NADRPROJECTFACTS& facts,
                              int typeCompensation);
