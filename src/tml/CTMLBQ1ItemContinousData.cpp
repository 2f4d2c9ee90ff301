/*
 * Finds a sample by index in fixed-size frames, checks the frame's marker bytes and scales the
 * big-endian count to kPa.
 */
#include "tml/CTMLBQ1ItemContinousData.h"

#include "platform/Endian.h"

double CTMLBQ1ItemContinousData::RawToKPa(std::uint16_t raw) noexcept {
  // 4950 counts are 0 bar, 57574 counts 250 bar.
  return (static_cast<double>(raw) - 4950.0) * 250.0 / 52624.0 * 100.0;
}

double CTMLBQ1ItemContinousData::GetValue(std::uint32_t index) const noexcept {
  if (!m_bValid || !m_pData) return 0.0;
  const std::uint64_t frame = index / kSamplesPerFrame;
  const std::uint32_t sample = index % kSamplesPerFrame;
  // The 64-bit frame number keeps this product from overflowing.
  if ((frame + 1) * kFrameSize > m_nLength) return 0.0;
  const std::uint8_t* p = m_pData.get() + frame * kFrameSize;
  if (p[0] != 'D' || p[43] != '\r' || p[44] != '\n') return 0.0;
  // Index 25 is sample 5 of frame 1, at payload byte 58.
  return RawToKPa(endian::LoadU16BE(p + 3 + 2 * sample));
}
