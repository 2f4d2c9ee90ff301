#pragma once
// Payload: one int32, little-endian; valid with exactly 4 bytes.
#include "tml/CTMLItem.h"

class CTMLItemIntEx : public CTMLItem {
public:
  explicit CTMLItemIntEx(std::string_view tag) : CTMLItem(tag) {}

  bool Decode() override;
  // Stores the value in the payload and the member; valid. False when no buffer can be had.
  bool Set(int value);
  int Get() const noexcept { return m_nValue; }

  int m_nValue = 0;
};
