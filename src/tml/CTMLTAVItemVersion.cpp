/*
 * Converts between the version record's text and a number, telling the two device forms apart by
 * their prefix.
 */
#include "tml/CTMLTAVItemVersion.h"

#include <cstring>
#include <string>

#include "tml/TMLText.h"

bool CTMLTAVItemVersion::Decode() {
  m_bValid = false;
  m_bPV12 = false;
  if (!m_pData || m_nLength == 0) return false;
  // The last two bytes are the CR LF; a payload of two bytes or less holds no text.
  const std::size_t textLength = m_nLength > 2 ? m_nLength - 2 : 0;
  const std::string_view text = tmltext::AsText(m_pData.get(), textLength);
  if (const auto version = tmltext::ScanFloat(text, "TAV V")) {
    // Only the other branch sets the PV12 flag, so this form relies on the reset at the top.
    m_fVersion = *version;
    m_bValid = true;
  } else if (const auto unitVersion = tmltext::ScanFloat(text, "PV12V")) {
    m_fVersion = *unitVersion;
    m_bPV12 = true;
    m_bValid = true;
  }
  return m_bValid;
}

bool CTMLTAVItemVersion::SetVersion(float version) {
  if (!SetLength(kLength)) return false;
  const std::string text = "TAV V" + tmltext::FormatFixed(version, 2) + "\r\n";
  // The prefix takes 5 characters and CR LF 2, which leaves 4 for the number: "3.67" fits, "10.00"
  // makes 12 and is refused.
  if (text.size() != kLength) {
    m_bValid = false;
    return false;
  }
  std::memcpy(m_pData.get(), text.data(), kLength);
  m_bValid = true;
  return true;
}
