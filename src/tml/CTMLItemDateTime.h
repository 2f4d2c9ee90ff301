#pragma once
// The record "DateTime": 12 ASCII characters, two-digit decimal fields year, month, day,
// hour, minute, second ("991231235959"); the year is the field + 2000. A payload that does
// not read as a valid date and time leaves the previous value and the item invalid.
#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"

class CTMLItemDateTime : public CTMLItem {
public:
  CTMLItemDateTime() : CTMLItem("DateTime") {}

  bool Decode() override;
  // The record is written as it was read; nothing to prepare.
  bool Encode() override { return true; }
  const COleDateTime& GetDateTime() const noexcept { return m_Value; }

  COleDateTime m_Value{2000, 1, 1, 1, 1, 1};
};
