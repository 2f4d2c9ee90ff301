#pragma once
// Payload: the framework's date-time value as held in memory, a float64 DATE followed by
// the int32 status (12 bytes, little-endian); valid with exactly 12 bytes.
#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"

class CTMLItemOleDateTime : public CTMLItem {
public:
  static constexpr std::uint32_t kPayloadSize = 12;

  explicit CTMLItemOleDateTime(std::string_view tag) : CTMLItem(tag) {}

  bool Decode() override;
  // Stores date and status in the payload and the member; valid.
  bool Set(DATE date, int status);
  bool Set(const COleDateTime& value) { return Set(value.m_dt, value.m_status); }
  // The stored value when valid, else a value of 0 with valid status.
  COleDateTime Get() const noexcept;

  COleDateTime m_Value;
};
