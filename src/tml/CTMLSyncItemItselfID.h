#pragma once
// The record "Itself" of a sync file: the 6-byte id of the device that wrote the file.
#include <array>
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLSyncItemItselfID : public CTMLItem {
public:
  static constexpr std::uint32_t kIdSize = 6;

  CTMLSyncItemItselfID() : CTMLItem("Itself") {}

  // The payload is used as stored; valid.
  bool Decode() override {
    m_bValid = true;
    return true;
  }
  // The payload becomes the 6 bytes; valid.
  bool SetID(const std::array<std::uint8_t, kIdSize>& id);
  // The id when the item is valid and holds at least 6 bytes.
  bool GetID(std::array<std::uint8_t, kIdSize>& id) const noexcept;
};
