#include "tml/CTMLItemBufferVersion.h"

#include <cstring>
#include <string>

#include "tml/TMLText.h"

bool CTMLItemBufferVersion::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kPayloadSize) return false;
  const auto version = tmltext::ScanFloat(tmltext::AsText(m_pData.get(), m_nLength), "Buffer V");
  if (!version) return false;
  m_fVersion = *version;
  m_bValid = true;
  return true;
}

bool CTMLItemBufferVersion::SetVersion(float version) {
  // "Buffer V%.4f\r\n" has 16 characters for the versions that fit; the line end is not stored.
  const std::string text = "Buffer V" + tmltext::FormatFixed(version, 4);
  if (text.size() != kPayloadSize) {
    m_bValid = false;
    return false;
  }
  if (!SetPayload(text.data(), kPayloadSize)) return false;
  m_fVersion = version;
  m_bValid = true;
  return true;
}
