#pragma once
// The version record "DOV V%.2f\r\n", 11 bytes (inspection-system test file).
#include "tml/CTMLItemVersion.h"

class CTMLDOVItemVersion : public CTMLItemVersion {
public:
  CTMLDOVItemVersion() : CTMLItemVersion("DOV V", 11, {"DOV V"}, false) {}
};
