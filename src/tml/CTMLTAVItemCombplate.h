#pragma once
// The record "Combplate", 4 bytes: int16 trigger value, byte last IO level, byte channel
// (0-based; reports show it + 1).
#include "tml/CTMLItem.h"

class CTMLTAVItemCombplate : public CTMLItem {
public:
  static constexpr std::uint32_t kLength = 4;

  CTMLTAVItemCombplate() : CTMLItem("Combplate") {}

  // Valid when the payload has at least 4 bytes.
  bool Decode() override;
  // The getters answer the last successful Decode (zeros before); the valid flag is not
  // looked at.
  int GetChannel() const noexcept { return m_byChannel; }
  bool GetLastIOLevel() const noexcept { return m_byLastIOLevel != 0; }
  double GetTriggerValue() const noexcept { return m_nTriggerValue; }

  std::int16_t m_nTriggerValue = 0;
  std::uint8_t m_byLastIOLevel = 0;
  std::uint8_t m_byChannel = 0;
};
