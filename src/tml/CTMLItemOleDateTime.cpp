/*
 * Moves a date and its status between the payload and m_Value, with the DATE at offset 0 and the
 * status at offset 8.
 */
#include "tml/CTMLItemOleDateTime.h"

#include "platform/Endian.h"

bool CTMLItemOleDateTime::Decode() {
  m_bValid = m_pData && m_nLength == kPayloadSize;
  if (m_bValid) {
    m_Value.m_dt = endian::LoadF64LE(m_pData.get());
    m_Value.m_status = static_cast<COleDateTime::DateTimeStatus>(endian::LoadI32LE(m_pData.get() + 8));
  }
  return m_bValid;
}

bool CTMLItemOleDateTime::Set(DATE date, int status) {
  if (!SetLength(kPayloadSize)) return false;
  endian::StoreF64LE(m_pData.get(), date);
  endian::StoreI32LE(m_pData.get() + 8, status);
  m_Value.m_dt = date;
  m_Value.m_status = static_cast<COleDateTime::DateTimeStatus>(status);
  m_bValid = true;
  return true;
}

COleDateTime CTMLItemOleDateTime::Get() const noexcept {
  // After a failed Decode m_Value still holds the earlier date, so the flag decides here.
  if (!m_bValid) return COleDateTime(0.0);
  return m_Value;
}
