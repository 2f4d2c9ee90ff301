#pragma once
// Payload: one float64, little-endian; valid with exactly 8 bytes.
#include "tml/CTMLItem.h"

class CTMLItemDoubleEx : public CTMLItem {
public:
  explicit CTMLItemDoubleEx(std::string_view tag) : CTMLItem(tag) {}

  bool Decode() override;
  double Get() const noexcept { return m_dValue; }
  // Stores the value in the payload and the member; valid.
  bool Set(double value);

  double m_dValue = 0.0;
};
