#pragma once
// The record "Measurement" of the force-device file: the force samples as the force page
// computed them, n x float64 little-endian, one per sample. The payload is used as stored;
// a remainder of fewer than 8 bytes is ignored.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLBRKForceItemContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kSampleSize = 8;

  CTMLBRKForceItemContinousData() : CTMLItem("Measurement") {}

  // Valid whenever a payload buffer exists.
  bool Decode() override {
    m_bValid = m_pData != nullptr;
    return m_bValid;
  }
  std::uint32_t GetSampleCount() const noexcept { return m_bValid && m_pData ? m_nLength / kSampleSize : 0; }
  // Force sample `index`; 0 outside the record.
  double GetValue(std::uint32_t index) const noexcept;
};
