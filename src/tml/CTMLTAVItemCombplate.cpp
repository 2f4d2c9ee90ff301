/*
 * Unpacks the four payload bytes into fields, which a payload that is too short leaves unchanged.
 */
#include "tml/CTMLTAVItemCombplate.h"

#include "platform/Endian.h"

bool CTMLTAVItemCombplate::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kLength) return false;
  m_nTriggerValue = endian::LoadI16LE(m_pData.get());
  m_byLastIOLevel = m_pData[2];
  m_byChannel = m_pData[3];
  m_bValid = true;
  return true;
}
