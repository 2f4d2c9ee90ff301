#pragma once
// Payload: one byte; valid with exactly 1 byte.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLItemUChar : public CTMLItem {
public:
  explicit CTMLItemUChar(std::string_view tag) : CTMLItem(tag) {}

  bool Decode() override;
  // Stores the byte in the payload and the member; valid. False when no buffer can be had.
  bool Set(std::uint8_t value);
  std::uint8_t Get() const noexcept { return m_nValue; }

  std::uint8_t m_nValue = 0;
};
