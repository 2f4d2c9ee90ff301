#pragma once
// Payload: n x float64, little-endian.
#include "tml/CTMLItemArray.h"

class CTMLItemDoubleArrayEx : public CTMLItemArray<double> {
public:
  explicit CTMLItemDoubleArrayEx(std::string_view tag) : CTMLItemArray(tag) {}
};
