/*
 * Turns the id payload into text, choosing the form by its length alone, and writes new ids as
 * UTF-16.
 */
#include "tml/CTMLItemIndex.h"

#include <cstring>
#include <span>

#include "core/DeviceCharTable.h"
#include "platform/Endian.h"
#include "tml/TMLText.h"

bool CTMLItemIndex::Decode() {
  // A failed decode leaves an empty id, but GetID still returns the extended id if one is set.
  m_strID.clear();
  m_bValid = false;
  if (!m_pData || m_nLength == 0) return false;
  if (m_nLength == kWideLength) {
    m_strID = tmltext::TrimTrailingBlanks(tmltext::FromUtf16LE(m_pData.get(), kWideLength));
  } else {
    m_strID = DecodeDeviceText(std::span<const std::uint8_t>(m_pData.get(), m_nLength), m_nKeyboardLayout);
  }
  m_bValid = true;
  return true;
}

bool CTMLItemIndex::Encode() { return AppendTextSubRecord("ExtendedID", m_strExtendedID); }

void CTMLItemIndex::Clear() {
  CTMLItem::Clear();
  m_strExtendedID.clear();
}

bool CTMLItemIndex::SetID(const QString& text) {
  const std::optional<QString> id = tmltext::StoreFixedWidthID(*this, text, kIdLength);
  if (!id) return false;
  // The id is replaced only once the text has been stored.
  m_strID = *id;
  m_bValid = true;
  return true;
}
