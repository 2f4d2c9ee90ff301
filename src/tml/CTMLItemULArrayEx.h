#pragma once
// Payload: n x uint32, little-endian.
#include "tml/CTMLItemArray.h"

class CTMLItemULArrayEx : public CTMLItemArray<std::uint32_t> {
public:
  explicit CTMLItemULArrayEx(std::string_view tag) : CTMLItemArray(tag) {}
};
