#include "tml/CTMLItemUChar.h"

bool CTMLItemUChar::Decode() {
  m_bValid = m_pData && m_nLength == 1;
  if (m_bValid) m_nValue = m_pData[0];
  return m_bValid;
}
