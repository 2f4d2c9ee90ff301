/*
 * Loads the factors from the payload on request, while Decode only checks that a buffer exists.
 */
#include "tml/CTMLGKItemFactor.h"

#include "platform/Endian.h"

bool CTMLGKItemFactor::Decode() {
  m_bValid = m_pData != nullptr;
  return m_bValid;
}

std::array<std::int32_t, 3> CTMLGKItemFactor::GetFactors() const noexcept {
  std::array<std::int32_t, 3> out{};
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    // With 8 bytes, Z stays 0.
    if (m_pData && m_nLength >= 4 * (axis + 1)) out[axis] = endian::LoadI32LE(m_pData.get() + 4 * axis);
  }
  return out;
}
