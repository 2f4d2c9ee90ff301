#pragma once
// A load-device record holding one int16 (little-endian; valid with at least 2 bytes): the
// car weight, counterweight and rated load in kg, and the change of rope service life in
// tenths.
#include "tml/CTMLItemShort.h"

class CTMLTAVItemShortValue : public CTMLItemShort {
public:
  explicit CTMLTAVItemShortValue(std::string_view tag) : CTMLItemShort(tag) {}

  // The value of the last successful Decode (0 before); the valid flag is not looked at.
  std::int16_t GetValue() const noexcept { return m_nValue; }
};
