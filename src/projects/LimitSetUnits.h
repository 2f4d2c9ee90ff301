#pragma once
// Limit sets in the display units of the profile (section "Units", keys "Acceleration" and
// "Jerk"): the factors from the stored SI values, the decimals each limit is shown and
// rounded with, and reading a set in those units.
#include "projects/LimitSetDef.h"

class CProjectDatabase;

struct LIMITSETUNITS {
  double accFactor = 1.0;   // SI -> display, acceleration limits
  double jerkFactor = 1.0;  // SI -> display, the jerk limit
  int accDecimals = 10;
  int jerkDecimals = 10;
};

// With convert: the factors and decimals of the current display units (acceleration: m/s² 3,
// mg 1, g 4, Gal 1, cm/s² 1, ft/s² 2, other 1; jerk: m/s³ 3, ft/s³ 2, other 1). Without: factors
// 1 and 10 decimals.
LIMITSETUNITS LimitSetDisplayUnits(bool convert);

// Decimals of one limit: its unit's decimals; 1 for the sound level and the speed percentages.
int LimitDecimals(const LIMITSETUNITS& units, int limit);

// Reads row limitID of table Limits (CLimitTable::ReadLimitSet) and gives every limit in the
// units of LimitSetDisplayUnits(convert), rounded to LimitDecimals. False, set unchanged,
// when the row cannot be read.
bool ReadLimitSetInUnits(CProjectDatabase& db, int limitID, LIMITSETDEF& set, bool convert);
