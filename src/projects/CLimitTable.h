#pragma once
// Ride-quality limit sets in table Limits of the project database. The table holds the limits
// in SI units (m/s², m/s³, dB(A), percent).
#include <QString>

#include <array>
#include <utility>
#include <vector>

#include "projects/LimitSetDef.h"

class CProjectDatabase;

class CLimitTable {
public:
  // Reads the row limitID of table Limits into set: its name and its 20 limits as stored,
  // without unit conversion; a set marked deleted is read as well. True when the row was read.
  // No such row, or a database error, leaves set unchanged and returns false.
  static bool ReadLimitSet(CProjectDatabase& db, int limitID, LIMITSETDEF& set);

  // The limit sets not marked deleted, as (limitID, name), ordered by name. False, sets
  // unchanged, when the table cannot be read.
  static bool ListLimitSets(CProjectDatabase& db, std::vector<std::pair<int, QString>>& sets);

  // True when a row of table Limits carries this name, whether or not it is marked deleted
  // (a predefined set that the user deleted is not added again). False also when the table
  // cannot be read.
  static bool LimitSetExists(CProjectDatabase& db, const QString& name);

  // Writes set, its limits in SI units, into row limitID and marks the row not deleted; an
  // empty name is stored as NULL. With limitID -1 a new row is added first and limitID
  // receives its number. Everything is one transaction: true when the row was written; false
  // leaves the table and limitID as they were (also when row limitID does not exist).
  static bool WriteLimitSet(CProjectDatabase& db, int& limitID, const LIMITSETDEF& set);

  // As WriteLimitSet for a set whose limits are in the current display units (profile section
  // "Units", keys "Acceleration" and "Jerk"): the acceleration limits (maxhorvib_raw to
  // maxvera95nconst_iso, maxacc, maxdec) are converted from the acceleration unit, maxjerk
  // from the jerk unit; maxsound and the speed percentages are stored as given.
  static bool AddLimitSet(CProjectDatabase& db, int& limitID, const LIMITSETDEF& set);

  // Marks row limitID deleted; the row stays. False when the table cannot be written or
  // there is no such row.
  static bool DeleteLimitSet(CProjectDatabase& db, int limitID);

  // The four limit sets every project database holds, limits in SI units, in the order they
  // are added.
  static const std::array<LIMITSETDEF, 4>& PredefinedLimitSets();

  // Adds each predefined set whose name no row carries, in order, unconverted (its limits are
  // SI values whatever the display units). The number of sets added.
  static int AddPredefinedLimitSets(CProjectDatabase& db);
};
