/*
 * Reads the little-endian traction fields; a payload that is too short leaves the values of the
 * previous Decode in place.
 */
#include "tml/CTMLTAVItemTraction.h"

#include "platform/Endian.h"

bool CTMLTAVItemTraction::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kLength) return false;
  const std::uint8_t* p = m_pData.get();
  m_byFirst = p[0];
  m_nNumerator = endian::LoadI16LE(p + 1);
  m_bRatio = p[3];
  m_nDenominator = endian::LoadI16LE(p + 4);
  m_bValid = true;
  return true;
}
