#pragma once
// Payload: one int16, little-endian, from the first 2 bytes; valid with at least 2 bytes.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLItemShort : public CTMLItem {
public:
  explicit CTMLItemShort(std::string_view tag) : CTMLItem(tag) {}

  bool Decode() override;
  std::int16_t Get() const noexcept { return m_nValue; }

  std::int16_t m_nValue = 0;
};
