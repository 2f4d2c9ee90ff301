/*
 * Reads a measurement id from 8-bit or UTF-16LE text, chosen by payload length alone, and stores a
 * new id in fixed width.
 */
#include "tml/CTMLVR3ItemIDChars.h"

#include <algorithm>

#include "platform/Windows1252.h"
#include "tml/TMLText.h"

namespace {
constexpr std::uint32_t kMaxWideCharacters = 32;
}  // namespace

bool CTMLVR3ItemIDChars::Decode() {
  m_bValid = false;
  // Cleared before the payload is checked, so a failed Decode leaves no id from an earlier one.
  m_strID.clear();
  if (!m_pData || m_nLength == 0) return false;
  QString text;
  if (m_nLength < kWideLength) {
    const std::string_view bytes = tmltext::AsText(m_pData.get(), m_nLength);
    text = DecodeWindows1252(bytes.data(), static_cast<qsizetype>(bytes.size()));
  } else {
    // Reads at most 64 bytes, however long the payload is.
    text = tmltext::FromUtf16LE(m_pData.get(), std::min(m_nLength, 2 * kMaxWideCharacters));
  }
  m_strID = tmltext::TrimTrailingBlanks(std::move(text));
  m_bValid = true;
  return true;
}

bool CTMLVR3ItemIDChars::SetID(const QString& text) {
  const std::optional<QString> id = tmltext::StoreFixedWidthID(*this, text, kIdLength);
  if (!id) return false;
  // Taken over only after the payload was stored; a failure leaves the previous id text.
  m_strID = *id;
  m_bValid = true;
  return true;
}
