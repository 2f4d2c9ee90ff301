#pragma once
// The record "ID_Index" of the acceleration, sound and sync files: the measurement's id.
// Written as 16 UTF-16LE characters (32 bytes, blank-padded, no terminator). Read: a
// payload of 32 bytes or more is UTF-16LE (at most 32 characters), a shorter one 8-bit
// text in the Windows code page; either ends at its first zero character, and trailing
// blanks are removed.
//
// The item starts valid with no payload: a file saved before an id is set has no
// "ID_Index" record.
#include <QString>

#include "tml/CTMLItem.h"

class CTMLVR3ItemIDChars : public CTMLItem {
public:
  static constexpr int kIdLength = 16;
  static constexpr std::uint32_t kWideLength = 32;

  CTMLVR3ItemIDChars() : CTMLItem("ID_Index") { m_bValid = true; }

  // Invalid without payload.
  bool Decode() override;
  // Cuts the text to 16 characters or pads it with blanks to 16; stores it as 32 bytes of
  // UTF-16LE and keeps the cut and padded text. Valid.
  bool SetID(const QString& text);
  const QString& GetID() const noexcept { return m_strID; }

  QString m_strID;
};
