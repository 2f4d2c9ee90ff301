/*
 * Reads a version number out of a text record by trying the item's words in turn; the first that
 * yields a number ends the search.
 */
#include "tml/CTMLQVItemVersion.h"

#include "tml/TMLText.h"

CTMLQVItemVersion::CTMLQVItemVersion(std::string_view tag, std::initializer_list<std::string_view> words)
    : CTMLItem(tag) {
  for (std::string_view word : words) m_words.emplace_back(word);
}

bool CTMLQVItemVersion::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kMinLength) return false;
  const std::string_view text = tmltext::AsText(m_pData.get(), m_nLength);
  for (const std::string& word : m_words) {
    if (const auto version = tmltext::ScanFloat(text, word)) {
      m_fVersion = *version;
      m_bValid = true;
      return true;
    }
  }
  // m_fVersion still holds its earlier value here.
  return false;
}
