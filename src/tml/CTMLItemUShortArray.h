#pragma once
// Payload: n x uint16, little-endian.
#include "tml/CTMLItemArray.h"

class CTMLItemUShortArray : public CTMLItemArray<std::uint16_t> {
public:
  explicit CTMLItemUShortArray(std::string_view tag) : CTMLItemArray(tag) {}
};
