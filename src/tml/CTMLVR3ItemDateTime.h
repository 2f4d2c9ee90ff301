#pragma once
// The record "DateTime" of the acceleration, sound and sync files: 12 bytes, each one
// decimal digit as a number 0..9 (not a character), two per field: year - 2000, month,
// day, hour, minute, second. 2024-03-05 14:07:09 is 02 04 00 03 00 05 01 04 00 07 00 09.
#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"

class CTMLVR3ItemDateTime : public CTMLItem {
public:
  static constexpr std::uint32_t kLength = 12;

  CTMLVR3ItemDateTime() : CTMLItem("DateTime") {}

  // Valid when the first 12 bytes form a valid date and time; otherwise the previous
  // value is kept.
  bool Decode() override;
  // The payload becomes the 12 digits of `dateTime`, the value `dateTime`, the item
  // valid. A date that is not valid or lies outside the years 2000 to 2099 that the
  // record can hold answers false and changes nothing.
  bool SetDateTime(const COleDateTime& dateTime);
  const COleDateTime& GetDateTime() const noexcept { return m_dtDateTime; }

  COleDateTime m_dtDateTime;
};
