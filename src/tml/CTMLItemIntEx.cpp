/*
 * Set sizes the payload to 4 bytes before storing, so its length passes Decode's exact test.
 */
#include "tml/CTMLItemIntEx.h"

#include "platform/Endian.h"

bool CTMLItemIntEx::Decode() {
  m_bValid = m_pData && m_nLength == 4;
  if (m_bValid) m_nValue = endian::LoadI32LE(m_pData.get());
  return m_bValid;
}

bool CTMLItemIntEx::Set(int value) {
  if (!SetLength(4)) return false;
  endian::StoreI32LE(m_pData.get(), value);
  m_nValue = value;
  m_bValid = true;
  return true;
}
