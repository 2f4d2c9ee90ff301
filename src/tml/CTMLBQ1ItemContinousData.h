#pragma once
// The record "Measurement" of the pressure-sensor file: the sensor's frames as received,
// 45 bytes each, 20 samples per frame:
//   0       'D'
//   1..2    uint16 big-endian, frame word
//   3..42   20 samples, uint16 big-endian each
//   43, 44  CR, LF
// The payload is used as stored.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLBQ1ItemContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kFrameSize = 45;
  static constexpr std::uint32_t kSamplesPerFrame = 20;

  CTMLBQ1ItemContinousData() : CTMLItem("Measurement") {}

  // Valid whenever a payload buffer exists.
  bool Decode() override {
    m_bValid = m_pData != nullptr;
    return m_bValid;
  }
  // Samples of the whole frames in the payload.
  std::uint32_t GetSampleCount() const noexcept {
    return m_bValid && m_pData ? m_nLength / kFrameSize * kSamplesPerFrame : 0;
  }
  // Pressure of sample `index` in kPa: (raw - 4950) x 250 / 52624 x 100. 0 when the item
  // is not valid, the frame is not whole inside the payload, or it does not start with 'D'
  // and end with CR LF.
  double GetValue(std::uint32_t index) const noexcept;
  // The kPa value of a raw count.
  static double RawToKPa(std::uint16_t raw) noexcept;
};
