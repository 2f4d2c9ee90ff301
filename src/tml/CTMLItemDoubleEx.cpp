/*
 * Keeps payload and m_dValue in step: Decode copies the buffer into the member, Set writes both.
 */
#include "tml/CTMLItemDoubleEx.h"

#include "platform/Endian.h"

bool CTMLItemDoubleEx::Decode() {
  m_bValid = m_pData && m_nLength == 8;
  if (m_bValid) m_dValue = endian::LoadF64LE(m_pData.get());
  return m_bValid;
}

bool CTMLItemDoubleEx::Set(double value) {
  if (!SetLength(8)) return false;
  endian::StoreF64LE(m_pData.get(), value);
  m_dValue = value;
  m_bValid = true;
  return true;
}
