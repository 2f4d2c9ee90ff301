#pragma once
// The record "Traction", 6 bytes:
//   0     byte, kept and written back
//   1..2  int16 ratio numerator
//   3     ratio flag: non-zero when numerator and denominator apply
//   4..5  int16 ratio denominator
#include "tml/CTMLItem.h"

class CTMLTAVItemTraction : public CTMLItem {
public:
  static constexpr std::uint32_t kLength = 6;

  CTMLTAVItemTraction() : CTMLItem("Traction") {}

  // Valid when the payload has at least 6 bytes.
  bool Decode() override;
  // The getters answer the last successful Decode (zeros before); the valid flag is not
  // looked at.
  double GetRatioNumerator() const noexcept { return m_nNumerator; }
  bool HasRatio() const noexcept { return m_bRatio != 0; }
  double GetRatioDenominator() const noexcept { return m_nDenominator; }

  std::uint8_t m_byFirst = 0;
  std::int16_t m_nNumerator = 0;
  std::uint8_t m_bRatio = 0;
  std::int16_t m_nDenominator = 0;
};
