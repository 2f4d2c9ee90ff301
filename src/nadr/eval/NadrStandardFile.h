#pragma once
// The standard of an inspection measurement as PROJDATA.TML stores it: the standard code of
// the test-control unit's parameter block and the safety-gear type of its project record.
#include <QString>

enum class NADRSTANDARDWRITE {
  Written,
  NotLoaded,  // PROJDATA.TML could not be read: nothing written
  NotSaved,   // the file could not be saved; it is as it was
};

// Writes `standard` into the parameter block and `safetyGearType` into byte 65 of the
// project record (only when the file has a valid one), and saves the file in place. A file
// without a valid parameter block gets one that names no unit (no serial, no dates), with
// the unit system of the user's load unit. Every other byte of both records stays as read.
NADRSTANDARDWRITE WriteNadrStandard(const QString& measurementFolder, int standard, int safetyGearType);
