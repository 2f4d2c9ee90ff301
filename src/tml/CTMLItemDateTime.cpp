/*
 * Decode needs six two-digit fields and a SetDateTime result of 0 before it replaces m_Value:
 * "991231235959" gives 2099-12-31 23:59:59.
 */
#include "tml/CTMLItemDateTime.h"

#include "tml/TMLText.h"

bool CTMLItemDateTime::Decode() {
  m_bValid = false;
  if (!m_pData) return false;
  int fields[6] = {};
  if (tmltext::ScanFixedInts(tmltext::AsText(m_pData.get(), m_nLength), 2, fields, 6) != 6) return false;
  COleDateTime value;
  if (value.SetDateTime(fields[0] + 2000, fields[1], fields[2], fields[3], fields[4], fields[5]) != 0) return false;
  m_Value = value;
  m_bValid = true;
  return true;
}
