#pragma once
// The record "LiftInfo": five texts in fixed fields of a 3124-byte payload, each
// NUL-terminated UTF-16LE:
//   text 1 at offset    0, 16 characters
//   text 2 at offset   32, 256 characters
//   text 3 at offset  544, 10 characters
//   text 4 at offset  564, 256 characters
//   text 5 at offset 1076, 1024 characters
#include <QString>

#include <array>

#include "tml/CTMLItem.h"

class CTMLItemLiftInfo : public CTMLItem {
public:
  static constexpr int kTextCount = 5;
  static constexpr std::uint32_t kPayloadSize = 3124;
  struct Field {
    std::uint32_t offset;
    int characters;  // terminator included
  };
  static constexpr std::array<Field, kTextCount> kFields{{{0, 16}, {32, 256}, {544, 10}, {564, 256}, {1076, 1024}}};

  CTMLItemLiftInfo() : CTMLItem("LiftInfo") {}

  // Invalid below 3124 bytes; else each text up to its terminator (a field without one is
  // taken whole) and valid.
  bool Decode() override;
  // Writes the texts with their terminators into their fields (a text longer than its
  // field holds is cut), length 3124, valid.
  bool Encode() override;
  // Empties the texts; the item is valid.
  void Clear() override;

  const QString& GetText(int index) const;
  void SetText(int index, const QString& text);

  std::array<QString, kTextCount> m_strTexts;
};
