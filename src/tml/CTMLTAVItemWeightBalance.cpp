/*
 * Reads the first two payload bytes as one big-endian number: 01 F4 gives 500.
 */
#include "tml/CTMLTAVItemWeightBalance.h"

#include "platform/Endian.h"

bool CTMLTAVItemWeightBalance::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < 2) return false;
  m_wValue = endian::LoadU16BE(m_pData.get());
  m_bValid = true;
  return true;
}
