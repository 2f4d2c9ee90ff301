/*
 * Stores and returns the device id as raw payload bytes; GetID tests the length itself because
 * Decode accepts any payload.
 */
#include "tml/CTMLSyncItemItselfID.h"

#include <cstring>

bool CTMLSyncItemItselfID::SetID(const std::array<std::uint8_t, kIdSize>& id) {
  if (!SetPayload(id.data(), kIdSize)) return false;
  m_bValid = true;
  return true;
}

bool CTMLSyncItemItselfID::GetID(std::array<std::uint8_t, kIdSize>& id) const noexcept {
  if (!m_bValid || !m_pData || m_nLength < kIdSize) return false;
  std::memcpy(id.data(), m_pData.get(), kIdSize);
  return true;
}
