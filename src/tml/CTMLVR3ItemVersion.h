#pragma once
// The version record "VR3 V%.2f\r\n", 11 bytes (acceleration device); the ride-monitoring
// device's files read as "Lumora V".
#include "tml/CTMLItemVersion.h"

class CTMLVR3ItemVersion : public CTMLItemVersion {
public:
  CTMLVR3ItemVersion() : CTMLItemVersion("VR3 V", 11, {"VR3 V", "Lumora V"}, false) {}
};
