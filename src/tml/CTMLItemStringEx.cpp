/*
 * Converts between the payload bytes and a QString, with m_bWide choosing the encoding in both
 * directions.
 */
#include "tml/CTMLItemStringEx.h"

#include "platform/Windows1252.h"
#include "tml/TMLText.h"

bool CTMLItemStringEx::Decode() {
  m_bValid = m_pData != nullptr;
  if (!m_bValid) return false;
  if (m_bWide) {
    m_strText = tmltext::FromUtf16LE(m_pData.get(), m_nLength);
  } else {
    const std::string_view text = tmltext::AsText(m_pData.get(), m_nLength);
    m_strText = DecodeWindows1252(text.data(), static_cast<qsizetype>(text.size()));
  }
  return true;
}

bool CTMLItemStringEx::Set(const QString& text) {
  if (m_bWide) {
    // Doubled in 64 bits, so that the size can be checked against the uint32 limit before it is
    // narrowed.
    const qint64 bytes = qint64{text.size()} * 2;
    if (bytes > 0xFFFFFFFFLL || !SetLength(static_cast<std::uint32_t>(bytes))) return false;
    tmltext::ToUtf16LE(text, m_pData.get());
  } else {
    const QByteArray bytes = EncodeWindows1252(text);
    if (!SetPayload(bytes.constData(), static_cast<std::uint32_t>(bytes.size()))) return false;
  }
  // Reached only once the payload has been stored, so a failed Set leaves the former text in the
  // member.
  m_strText = text;
  m_bValid = true;
  return true;
}
