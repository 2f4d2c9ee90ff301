#pragma once
// The record "Measurement" of the sound level file: 15-byte sample records, N / 15 of
// them (a remainder is ignored):
//   0       'N'
//   1..4    uint32 little-endian, milliseconds since the start of the recording
//   5..12   the level as the meter sends it: ':', the level in dB, "dB" (unused bytes follow)
//   13, 14  LF, CR
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLSoundItemContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kRecordSize = 15;

  CTMLSoundItemContinousData() : CTMLItem("Measurement") {}

  // The payload is used as stored; valid.
  bool Decode() override {
    m_bValid = true;
    return true;
  }
  std::uint32_t GetSampleCount() const noexcept { return m_bValid && m_pData ? m_nLength / kRecordSize : 0; }
  // True when record `index` exists, starts with 'N', ends with LF CR and its level text
  // reads as a number; then `time` is in seconds and `level` in dB. A record with the
  // right frame but an unreadable level sets `time` only; otherwise nothing is set.
  bool GetSample(std::uint32_t index, double& time, double& level) const noexcept;
};
