/*
 * Turns stored limit sets into display values. LimitSetDisplayUnits reads the profile once for a
 * whole set, and LimitUnitKind then picks the factor and the decimals for each limit.
 */
#include "projects/LimitSetUnits.h"

#include "core/NumericHelpers.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "projects/CLimitTable.h"

LIMITSETUNITS LimitSetDisplayUnits(bool convert) {
  LIMITSETUNITS units;
  if (!convert) return units;
  const int acc = ReadSettingInt("Units", "Acceleration");
  const int jerk = ReadSettingInt("Units", "Jerk");
  units.accFactor = GetAccUnitFactor(0, acc);
  units.jerkFactor = GetJerkUnitFactor(0, jerk);
  constexpr int kAccDecimals[] = {3, 1, 4, 1, 1, 2};
  // The range check keeps the index inside the six entries: setting 2 gives 4 decimals, while -1
  // or 6 gives 1.
  units.accDecimals = acc >= 0 && acc < 6 ? kAccDecimals[acc] : 1;
  units.jerkDecimals = jerk == 0 ? 3 : jerk == 1 ? 2 : 1;
  return units;
}

int LimitDecimals(const LIMITSETUNITS& units, int limit) {
  switch (LimitUnitKind(limit)) {
    case LIMITUNIT_ACCELERATION: return units.accDecimals;
    case LIMITUNIT_JERK: return units.jerkDecimals;
    case LIMITUNIT_FIXED: break;
  }
  return 1;
}

bool ReadLimitSetInUnits(CProjectDatabase& db, int limitID, LIMITSETDEF& set, bool convert) {
  LIMITSETDEF read;
  if (!CLimitTable::ReadLimitSet(db, limitID, read)) return false;
  const LIMITSETUNITS units = LimitSetDisplayUnits(convert);
  for (int i = 0; i < kLimitCount; ++i) {
    const LIMITUNITKIND kind = LimitUnitKind(i);
    const double factor = kind == LIMITUNIT_ACCELERATION ? units.accFactor
                          : kind == LIMITUNIT_JERK       ? units.jerkFactor
                                                         : 1.0;
    // Scaling comes first, so the rounding applies to the digits of the display unit. Fixed limits
    // keep factor 1 and one decimal even without conversion: 55.26 becomes 55.3.
    read.limits[i] = RoundTo(read.limits[i] * factor, LimitDecimals(units, i));
  }
  set = read;
  return true;
}
