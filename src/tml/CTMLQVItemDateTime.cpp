/*
 * Splits the seconds count into calendar fields and builds the date from them; the item is valid
 * only if COleDateTime accepts the result, though m_nSeconds is set either way.
 */
#include "tml/CTMLQVItemDateTime.h"

#include "core/NumericHelpers.h"
#include "platform/Endian.h"

bool CTMLQVItemDateTime::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kLength) return false;
  m_nSeconds = endian::LoadU32LE(m_pData.get());
  const QDateTime wall = DateTimeFromUnixSeconds(m_nSeconds);
  const QDate date = wall.date();
  const QTime time = wall.time();
  m_dtDateTime = COleDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
  m_bValid = m_dtDateTime.IsValid();
  return m_bValid;
}
