/*
 * Answers samples from the instrument's own doubles when those are valid and from raw int16
 * triples scaled by the offsets and factors otherwise, so callers need not know which source is in
 * use.
 */
#include "tml/CTMLGKItemContinousData.h"

#include "platform/Endian.h"

namespace {
constexpr double kFactorScale = 19.6133;  // m/s^2 per factor unit (2 g)
}  // namespace

int CTMLGKItemContinousData::GetSampleCount() const {
  if (HasDoubles()) return m_pAccDoubles->GetCount() / 3;
  return m_bValid && m_pData ? static_cast<int>(m_nLength / kSampleSize) : 0;
}

double CTMLGKItemContinousData::GetValue(std::uint32_t index, int axis) const {
  if (axis < 0 || axis > 2) return 0.0;
  // Widened to 64 bits because 3 x index can exceed 32 bits.
  const std::uint64_t k = 3ull * index + static_cast<std::uint64_t>(axis);
  if (HasDoubles() && k < static_cast<std::uint64_t>(m_pAccDoubles->GetCount())) {
    return m_pAccDoubles->GetAt(static_cast<int>(k));  // 0.0 beyond the stored bytes
  }
  const std::int32_t factor = m_nFactor[static_cast<std::size_t>(axis)];
  if (!m_bValid || !m_pData || factor == 0 || index >= m_nLength / kSampleSize) return 0.0;
  const std::int16_t raw = endian::LoadI16LE(m_pData.get() + std::size_t{index} * kSampleSize + 2 * axis);
  // With offset 10 and factor 1000, raw 510 gives 500 x 19.6133 / 1000 = 9.80665.
  return (raw - m_nOffset[static_cast<std::size_t>(axis)]) * kFactorScale / factor;
}
