#pragma once
// Payload: n x float32, little-endian.
#include "tml/CTMLItemArray.h"

class CTMLItemFloatArrayEx : public CTMLItemArray<float> {
public:
  explicit CTMLItemFloatArrayEx(std::string_view tag) : CTMLItemArray(tag) {}
};
