/*
 * Keeps the rate in the payload bytes alone, without a decoded copy, and treats a stored 0 as no
 * rate; `rate` is untouched when GetRate returns false.
 */
#include "tml/CTMLItemRate.h"

#include "platform/Endian.h"

bool CTMLItemRate::SetRate(std::uint16_t rate) {
  if (!SetLength(2)) return false;
  endian::StoreU16LE(m_pData.get(), rate);
  m_bValid = true;
  return true;
}

bool CTMLItemRate::GetRate(std::uint16_t& rate) const noexcept {
  if (!m_bValid || !m_pData || m_nLength < 2) return false;
  const std::uint16_t value = endian::LoadU16LE(m_pData.get());
  if (value == 0) return false;
  rate = value;
  return true;
}
