/*
 * Copies the twelve stored weights into m_nWeights, from which the getters answer only while the
 * item is valid.
 */
#include "tml/CTMLTAVItemSingleWeights.h"

#include "platform/Endian.h"

bool CTMLTAVItemSingleWeights::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kLength) return false;
  for (int i = 0; i < kChannels; ++i) m_nWeights[i] = endian::LoadI16LE(m_pData.get() + 2 * i);
  m_bValid = true;
  return true;
}

std::int16_t CTMLTAVItemSingleWeights::GetWeight(int i) const noexcept {
  return m_bValid && i >= 0 && i < kChannels ? m_nWeights[i] : 0;
}

int CTMLTAVItemSingleWeights::GetTotal() const noexcept {
  if (!m_bValid) return 0;
  // Twelve int16 values can reach 12 * 32767 = 393204, too large for the weights' own type.
  int total = 0;
  for (const std::int16_t w : m_nWeights) total += w;
  return total;
}
