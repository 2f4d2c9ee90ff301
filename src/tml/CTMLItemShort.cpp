/*
 * A failed Decode leaves m_nValue as it was, so m_bValid decides whether Get means anything.
 */
#include "tml/CTMLItemShort.h"

#include "platform/Endian.h"

bool CTMLItemShort::Decode() {
  m_bValid = m_pData && m_nLength >= 2;
  if (m_bValid) m_nValue = endian::LoadI16LE(m_pData.get());
  return m_bValid;
}
