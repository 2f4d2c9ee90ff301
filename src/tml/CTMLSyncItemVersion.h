#pragma once
// The version record "SYNC V%.2f\r\n", 12 bytes (sync files).
#include "tml/CTMLItemVersion.h"

class CTMLSyncItemVersion : public CTMLItemVersion {
public:
  CTMLSyncItemVersion() : CTMLItemVersion("SYNC V", 12, {"SYNC V"}, false) {}
};
