#pragma once
// Reading ride-quality limit sets from table Limits of the project database.
#include "projects/LimitSetDef.h"

class CProjectDatabase;

class CLimitTable {
public:
  // Reads the row limitID of table Limits into set: its name and its 20 limits as stored,
  // without unit conversion; a set marked deleted is read as well. True when the row was read.
  // No such row, or a database error, leaves set unchanged and returns false.
  static bool ReadLimitSet(CProjectDatabase& db, int limitID, LIMITSETDEF& set);
};
