#pragma once
// Payload: n x int16, little-endian.
#include "tml/CTMLItemArray.h"

class CTMLItemShortArray : public CTMLItemArray<std::int16_t> {
public:
  explicit CTMLItemShortArray(std::string_view tag) : CTMLItemArray(tag) {}
};
