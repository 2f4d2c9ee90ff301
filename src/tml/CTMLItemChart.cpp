/*
 * Scales the stored int16 samples on demand, so a factor changed behind the pointer takes effect
 * at the next GetValue.
 */
#include "tml/CTMLItemChart.h"

#include "platform/Endian.h"

bool CTMLItemChart::Decode() {
  m_bValid = m_pData != nullptr;
  return m_bValid;
}

double CTMLItemChart::GetValue(unsigned index) const {
  if (!m_bValid || !m_pData || index >= m_nLength / 2 || m_pFactor == nullptr) return 0.0;
  return endian::LoadI16LE(m_pData.get() + 2 * static_cast<std::size_t>(index)) * -1.0 * *m_pFactor;
}
