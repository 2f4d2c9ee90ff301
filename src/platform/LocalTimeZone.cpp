#include "platform/LocalTimeZone.h"

#include <cstdlib>
#include <ctime>

void KeepLocalTimeZoneOfStart() {
  if (std::getenv("TZ") != nullptr) return;
  // The zone file the C library takes when TZ is not set; the same name in TZ makes it keep
  // what it read.
  setenv("TZ", ":/etc/localtime", 0);
  tzset();
}
