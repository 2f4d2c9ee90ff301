/*
 * Ties each limit index to its database column and to the kind of unit it is kept in.
 */
#include "projects/LimitSetDef.h"

// The position is the limit index: "maxsound" is 14 and "maxjerk" 15. LimitUnitKind uses these
// numbers, so a reordering must change both.
const std::array<const char*, kLimitCount> kLimitColumnNames = {
    "maxhorvib_raw",     "maxvervibconst_raw",  "maxvervibnconst_raw", "maxhora95_raw",
    "maxvera95const_raw", "maxvera95nconst_raw", "maxhorrms",           "maxverrms",
    "maxhorvib_iso",     "maxvervibconst_iso",  "maxvervibnconst_iso", "maxhora95_iso",
    "maxvera95const_iso", "maxvera95nconst_iso", "maxsound",            "maxjerk",
    "maxacc",            "maxdec",              "minspeedpercent",     "maxspeedpercent",
};

LIMITUNITKIND LimitUnitKind(int limit) {
  switch (limit) {
    case 14: case 18: case 19: return LIMITUNIT_FIXED;
    case 15: return LIMITUNIT_JERK;
    default: return LIMITUNIT_ACCELERATION;
  }
}
