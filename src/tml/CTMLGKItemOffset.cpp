/*
 * Loads the offsets from the payload on request, while Decode only checks that a buffer exists.
 */
#include "tml/CTMLGKItemOffset.h"

#include "platform/Endian.h"

bool CTMLGKItemOffset::Decode() {
  m_bValid = m_pData != nullptr;
  return m_bValid;
}

std::array<std::int16_t, 3> CTMLGKItemOffset::GetOffsets() const noexcept {
  std::array<std::int16_t, 3> out{};
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    // With 5 bytes, Z stays 0.
    if (m_pData && m_nLength >= 2 * (axis + 1)) out[axis] = endian::LoadI16LE(m_pData.get() + 2 * axis);
  }
  return out;
}
