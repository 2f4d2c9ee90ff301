#pragma once
// The record "CounterRate" of a sync file: uint16 little-endian in its first 2 bytes, the
// ticks per second of the writing device's counter.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLSyncItemCounterRate : public CTMLItem {
public:
  CTMLSyncItemCounterRate() : CTMLItem("CounterRate") {}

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
