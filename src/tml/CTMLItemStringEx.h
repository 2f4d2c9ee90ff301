#pragma once
// Payload: a text without terminator, UTF-16LE for a wide item, Windows-1252 bytes for
// an 8-bit item (the serial numbers of the ride-analyser and wear-monitor files).
// Decode takes the text up to its first NUL character; a wide payload of odd length
// drops its last byte. Valid whenever a payload buffer exists.
#include <QString>

#include "tml/CTMLItem.h"

class CTMLItemStringEx : public CTMLItem {
public:
  CTMLItemStringEx(std::string_view tag, bool wide) : CTMLItem(tag), m_bWide(wide) {}

  bool Decode() override;
  // Stores the text in the item's encoding (no terminator) and the member; valid.
  bool Set(const QString& text);
  // The text when valid, else an empty text.
  QString Get() const { return m_bValid ? m_strText : QString(); }
  bool IsWide() const noexcept { return m_bWide; }

  QString m_strText;

private:
  bool m_bWide;
};
