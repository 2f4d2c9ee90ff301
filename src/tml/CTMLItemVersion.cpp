/*
 * Reads and writes a version number as text in the payload. The constructor fixes the words and
 * the length; Decode tries the read words in order and takes the first that yields a number, while
 * SetVersion builds the text from the write word.
 */
#include "tml/CTMLItemVersion.h"

#include <cstring>

#include "tml/TMLText.h"

namespace {
constexpr std::uint32_t kPrefixedLength = 19;  // payloads this long carry a 12-byte prefix
constexpr std::uint32_t kPrefixSize = 12;
}  // namespace

CTMLItemVersion::CTMLItemVersion() : CTMLItemVersion("V", 7, {"V"}, true) {}

CTMLItemVersion::CTMLItemVersion(std::string_view writeWord, std::uint32_t fixedLength,
                                 std::initializer_list<std::string_view> readWords, bool skipPrefix)
    : CTMLItem("Version"), m_strWriteWord(writeWord), m_nFixedLength(fixedLength), m_bSkipPrefix(skipPrefix) {
  for (std::string_view word : readWords) m_readWords.emplace_back(word);
}

bool CTMLItemVersion::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength == 0) return false;
  std::size_t offset = 0;
  // At 19 bytes the text is the last 19 - 12 = 7; a shorter payload is read from its first byte.
  if (m_bSkipPrefix && m_nLength >= kPrefixedLength) offset = kPrefixSize;
  const std::string_view text = tmltext::AsText(m_pData.get() + offset, m_nLength - offset);
  for (const std::string& word : m_readWords) {
    if (const auto version = tmltext::ScanFloat(text, word)) {
      m_fVersion = *version;
      m_bValid = true;
      return true;
    }
  }
  return false;
}

bool CTMLItemVersion::SetVersion(float version) {
  if (!SetLength(m_nFixedLength)) return false;
  const std::string text = m_strWriteWord + tmltext::FormatFixed(version, 2) + "\r\n";
  // With "V" and a length of 7, 9.99 gives 1 + 4 + 2 = 7 characters and passes, while 10.00 gives
  // 8 and is refused. The check also keeps the copy below within the text.
  if (text.size() != m_nFixedLength) {
    m_bValid = false;
    return false;
  }
  std::memcpy(m_pData.get(), text.data(), m_nFixedLength);
  m_fVersion = version;
  m_bValid = true;
  return true;
}
