#pragma once
// The record "ID_Index": the 16-character id of a measurement or device, in one of two
// forms. Exactly 32 bytes are 16 UTF-16LE characters; any other length is a string of
// device key codes, one byte per character, read in the keyboard layout the owning file
// sets (0 after construction). Trailing blanks are removed in both forms.
//
// The extended id comes from an "ExtendedID" record behind this one; the owning file's
// Parse stores it. Encode appends such a record to the payload:
//   '<', uint32 2L, "ExtendedID>", L UTF-16LE characters  (16 + 2L bytes)
#include <QString>

#include "tml/CTMLItem.h"

class CTMLItemIndex : public CTMLItem {
public:
  static constexpr int kIdLength = 16;
  static constexpr std::uint32_t kWideLength = 32;

  CTMLItemIndex() : CTMLItem("ID_Index") {}

  bool Decode() override;
  // Appends the "ExtendedID" sub-record when there is an extended id (none otherwise).
  bool Encode() override;
  // Forgets the payload and the extended id.
  void Clear() override;

  // The extended id when there is one, else the id.
  QString GetID() const { return m_strExtendedID.isEmpty() ? m_strID : m_strExtendedID; }
  // Cuts the text to 16 characters or pads it with blanks to 16 and stores it as UTF-16
  // (32 bytes); the id keeps the padding until the next Decode. Valid.
  bool SetID(const QString& text);

  int m_nKeyboardLayout = 0;
  QString m_strID;
  QString m_strExtendedID;
};
