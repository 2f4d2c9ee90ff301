#include "tml/CTMLItemIndex.h"

#include <cstring>
#include <span>

#include "app/DeviceCharTable.h"
#include "platform/Endian.h"
#include "tml/TMLText.h"

namespace {
constexpr char kSubTag[] = "ExtendedID>";
constexpr std::uint32_t kSubHeader = 1 + 4 + sizeof kSubTag - 1;  // '<', length, tag and '>'
}  // namespace

bool CTMLItemIndex::Decode() {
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

bool CTMLItemIndex::Encode() {
  if (m_strExtendedID.isEmpty()) {
    m_nExtra = 0;
    return true;
  }
  const std::uint64_t textBytes = 2 * static_cast<std::uint64_t>(m_strExtendedID.size());
  const std::uint64_t extra = kSubHeader + textBytes;
  if (textBytes > 0xFFFFFFFFull || m_nLength + extra > 0xFFFFFFFFull) return false;
  // The buffer must hold the payload and the sub-record before anything is written.
  m_nExtra = 0;
  if (!Reserve(m_nLength + extra)) return false;
  std::uint8_t* out = m_pData.get() + m_nLength;
  out[0] = '<';
  endian::StoreU32LE(out + 1, static_cast<std::uint32_t>(textBytes));
  std::memcpy(out + 5, kSubTag, sizeof kSubTag - 1);
  tmltext::ToUtf16LE(m_strExtendedID, out + kSubHeader);
  m_nExtra = static_cast<std::uint32_t>(extra);
  return true;
}

void CTMLItemIndex::Clear() {
  CTMLItem::Clear();
  m_strExtendedID.clear();
}

bool CTMLItemIndex::SetID(const QString& text) {
  const std::optional<QString> id = tmltext::StoreFixedWidthID(*this, text, kIdLength);
  if (!id) return false;
  m_strID = *id;
  m_bValid = true;
  return true;
}
