/*
 * Holds the byte in both payload and member; the member stays unchanged when Decode or Set fails.
 */
#include "tml/CTMLItemUChar.h"

bool CTMLItemUChar::Decode() {
  m_bValid = m_pData && m_nLength == 1;
  if (m_bValid) m_nValue = m_pData[0];
  return m_bValid;
}

bool CTMLItemUChar::Set(std::uint8_t value) {
  if (!SetLength(1)) return false;
  m_pData[0] = value;
  m_nValue = value;
  m_bValid = true;
  return true;
}
