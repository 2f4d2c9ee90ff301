#pragma once
// What the inspection views change in a measurement's PROJDATA.TML: the standard (the standard
// code of the test-control unit's parameter block and the safety-gear type of its project
// record) and the user ID of the project record. Only the records concerned change: every
// other byte of the file stays as read, also records this program does not know.
#include <QString>

enum class NADRFILEWRITE {
  Written,
  NotLoaded,  // PROJDATA.TML could not be read: nothing written
  Damaged,    // the record to change or the file's records are damaged: nothing written
  Ambiguous,  // a record to change stands in the file more than once: nothing written
  NotSaved,   // the file could not be saved; it is as it was
};

// Writes `standard` into the parameter block and `safetyGearType` into byte 65 of the
// project record (only when the file has a valid one), and saves the file in place. A file
// without a parameter block gets one that names no unit (no
// serial, no dates), with the unit system of the user's load unit; a block that is there
// but damaged (length or checksum) is never replaced. With NotSaved, `reason` (when given)
// says why in the UI language.
NADRFILEWRITE WriteNadrStandard(const QString& measurementFolder, int standard, int safetyGearType,
                                    QString* reason = nullptr);

// Stores `userId` as the project record's user ID (see CTMLDOVItemProjectdata::SetProjectName)
// and saves the file in place; Damaged when the file has no valid project record.
NADRFILEWRITE WriteNadrUserId(const QString& measurementFolder, const QString& userId, QString* reason = nullptr);
