/*
 * Answers force sample index from the payload bytes at 8 * index, or 0.0 beyond the last whole
 * sample.
 */
#include "tml/CTMLBRKForceItemContinousData.h"

#include <bit>

#include "platform/Endian.h"

double CTMLBRKForceItemContinousData::GetValue(std::uint32_t index) const noexcept {
  if (index >= GetSampleCount()) return 0.0;
  return std::bit_cast<double>(endian::LoadU64LE(m_pData.get() + static_cast<std::size_t>(index) * kSampleSize));
}
