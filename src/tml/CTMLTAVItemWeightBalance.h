#pragma once
// The record "WeightBalance": a 16-bit value stored high byte first. Kept and written back;
// no reader interprets it.
#include "tml/CTMLItem.h"

class CTMLTAVItemWeightBalance : public CTMLItem {
public:
  CTMLTAVItemWeightBalance() : CTMLItem("WeightBalance") {}

  // Valid when the payload has at least 2 bytes; value = 256 x byte 0 + byte 1.
  bool Decode() override;
  std::uint16_t GetValue() const noexcept { return m_wValue; }

  std::uint16_t m_wValue = 0;
};
