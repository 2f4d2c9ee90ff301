#include "projects/LimitSetDef.h"

const std::array<const char*, kLimitCount> kLimitColumnNames = {
    "maxhorvib_raw",     "maxvervibconst_raw",  "maxvervibnconst_raw", "maxhora95_raw",
    "maxvera95const_raw", "maxvera95nconst_raw", "maxhorrms",           "maxverrms",
    "maxhorvib_iso",     "maxvervibconst_iso",  "maxvervibnconst_iso", "maxhora95_iso",
    "maxvera95const_iso", "maxvera95nconst_iso", "maxsound",            "maxjerk",
    "maxacc",            "maxdec",              "minspeedpercent",     "maxspeedpercent",
};
