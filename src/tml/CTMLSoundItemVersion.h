#pragma once
// The version record "SND V%.2f\r\n", 11 bytes (sound level file).
#include "tml/CTMLItemVersion.h"

class CTMLSoundItemVersion : public CTMLItemVersion {
public:
  CTMLSoundItemVersion() : CTMLItemVersion("SND V", 11, {"SND V"}, false) {}
};

