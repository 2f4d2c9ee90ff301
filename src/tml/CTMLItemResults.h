#pragma once
// The record "Results" of the lift-ride file: the recorder's results block, big-endian,
// decoded as far as the payload reaches (at most 61 bytes):
//   0, 2, 4    uint16
//   6..26      six uint32
//   30         uint16
//   32         byte
//   33..59     fourteen uint16; the last two (57, 59) are the distance multipliers
#include <array>
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLItemResults : public CTMLItem {
public:
  static constexpr std::uint32_t kBlockSize = 61;

  CTMLItemResults() : CTMLItem("Results") {}

  // Valid when a payload buffer exists; every member the payload does not reach is 0.
  bool Decode() override;
  // Writes the members back into the payload, as far as it reaches.
  bool Encode() override;

  // Whether the payload reached the distance multipliers.
  bool HasDistanceMultipliers() const noexcept { return m_bValid && m_nLength >= kBlockSize; }
  std::uint16_t GetDistanceMultiplier1() const noexcept { return m_wValues[12]; }
  std::uint16_t GetDistanceMultiplier2() const noexcept { return m_wValues[13]; }

  std::array<std::uint16_t, 3> m_wHeader{};
  std::array<std::uint32_t, 6> m_dwValues{};
  std::uint16_t m_wWord30 = 0;
  std::uint8_t m_byByte32 = 0;
  std::array<std::uint16_t, 14> m_wValues{};
};
