/*
 * Decides what to save when the view closes, by merging three records: the one opened, the one
 * edited and the row as it stands. The merge runs first on a throwaway copy to learn whether
 * anything changed, and only then on the freshly read row, so an unchanged view reads no row.
 */
#include "rideview/ProjectRecordMerge.h"

#include "projects/CProjectDatabase.h"
#include "projects/CProjectTable.h"

namespace {

// Copies one field when the view changed it.
template <class T>
bool TakeEditedField(T PROJECTRECORD::*field, const PROJECTRECORD& opened, const PROJECTRECORD& edited,
                     PROJECTRECORD& current) {
  // Opened 400, edited 500, row now 450: the row gets 500. Edited back to 400, the row keeps 450.
  if (edited.*field == opened.*field) return false;
  current.*field = edited.*field;
  return true;
}

}  // namespace

bool MergeSuspensionEdits(const PROJECTRECORD& opened, const PROJECTRECORD& edited, PROJECTRECORD& current) {
  // Gathered with |=, which does not short-circuit, so the fields after the first change are still
  // copied.
  bool changed = false;
  for (int PROJECTRECORD::*field : {&PROJECTRECORD::SuspIn, &PROJECTRECORD::SuspOut, &PROJECTRECORD::GearIn,
                                     &PROJECTRECORD::GearOut})
    changed |= TakeEditedField(field, opened, edited, current);
  for (double PROJECTRECORD::*field : {&PROJECTRECORD::DiaTraction, &PROJECTRECORD::Dia2Traction,
                                        &PROJECTRECORD::DiaCWRoller, &PROJECTRECORD::DiaCarRoller,
                                        &PROJECTRECORD::DiaOptCar, &PROJECTRECORD::DiaOptRope})
    changed |= TakeEditedField(field, opened, edited, current);
  return changed;
}

std::optional<PROJECTRECORD> SuspensionRecordToSave(const PROJECTRECORD& opened, const PROJECTRECORD& edited,
                                                    const PROJECTROWREADER& readRow) {
  PROJECTRECORD probe = opened;
  if (!MergeSuspensionEdits(opened, edited, probe)) return std::nullopt;
  // An empty reader must not be called; it counts as a row that cannot be read.
  std::optional<PROJECTRECORD> current = readRow ? readRow(edited.DataID) : std::nullopt;
  if (!current) return edited;
  MergeSuspensionEdits(opened, edited, *current);
  return current;
}

std::optional<PROJECTRECORD> ReadProjectRowFromDatabase(int DataID) {
  if (DataID < 0) return std::nullopt;
  CProjectDatabase db;
  PROJECTRECORD record;
  if (!db.Open() || !CProjectTable::LoadProjectRecord(db, DataID, record)) return std::nullopt;
  return record;
}
