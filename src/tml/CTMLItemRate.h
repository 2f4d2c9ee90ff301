#pragma once
// A record that holds a rate: uint16 little-endian in its first 2 bytes, per second. The sync
// file's "CounterRate" (ticks of the writing device's counter) and the rate a load recording
// was made at ("SampleRate") are records of this form.
#include <cstdint>
#include <string_view>

#include "tml/CTMLItem.h"

class CTMLItemRate : public CTMLItem {
public:
  explicit CTMLItemRate(std::string_view tag) : CTMLItem(tag) {}

  // The payload is used as stored; valid.
  bool Decode() override {
    m_bValid = true;
    return true;
  }
  // The payload becomes the 2 bytes of `rate`; valid.
  bool SetRate(std::uint16_t rate);
  // The rate when the item is valid, holds at least 2 bytes and the rate is not 0.
  bool GetRate(std::uint16_t& rate) const noexcept;
};
