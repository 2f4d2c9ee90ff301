#include "tml/CTMLQVItemDoorCurrentData.h"

bool CTMLQVItemDoorCurrentData::Decode() {
  m_bValid = m_pData && m_nLength >= kSampleSize;
  if (!m_bValid) return false;
  if (m_bXorCoded) {
    DecodeRunningXor(2, 4);
  } else if (m_bDeltaCoded) {
    m_nLength = DecodeDeltaChannels(4, m_bPacked);
  }
  return true;
}
