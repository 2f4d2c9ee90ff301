/*
 * Turns a date text into a calendar date by fixed character positions, publishing it only once all
 * three numbers and the date itself are accepted.
 */
#include "tml/CTMLGKItemDate.h"

#include <optional>

#include "tml/TMLText.h"

namespace {
// The part of `text` from `pos`, at most `count` characters, read as a decimal number.
std::optional<int> Field(std::string_view text, std::size_t pos, std::size_t count) {
  // Keeps substr from throwing when the text ends before the field.
  if (pos >= text.size()) return std::nullopt;
  const std::string_view field = text.substr(pos, count);
  std::size_t at = 0;
  return tmltext::ScanInt(field, at);
}
}  // namespace

bool CTMLGKItemDate::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < 4) return false;
  const std::string_view text = tmltext::AsText(m_pData.get(), m_nLength);
  const auto year = Field(text, 0, 4);
  const auto month = Field(text, 5, 2);
  const auto day = text.size() >= 2 ? Field(text, text.size() - 2, 2) : std::nullopt;
  if (!year || !month || !day) return false;
  COleDateTime date;
  // A local date is tried first, so a refused one leaves m_dtDate as it was.
  if (date.SetDate(*year, *month, *day) != 0) return false;
  m_dtDate = date;
  m_bValid = true;
  return true;
}
