#pragma once
// The recording time of the wear monitor ("QV_Date") and the ride analyser ("GK_Date"):
// uint32 seconds since 1970-01-01 00:00:00, little-endian, taken as the wall-clock time
// without time-zone conversion.
#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"

class CTMLQVItemDateTime : public CTMLItem {
public:
  static constexpr std::uint32_t kLength = 4;

  explicit CTMLQVItemDateTime(std::string_view tag) : CTMLItem(tag) {}

  // Valid with at least 4 bytes (the first 4 are the seconds count).
  bool Decode() override;
  // Written as it was read; nothing to prepare.
  bool Encode() override { return true; }

  const COleDateTime& GetDateTime() const noexcept { return m_dtDateTime; }
  std::uint32_t GetSeconds() const noexcept { return m_nSeconds; }

  COleDateTime m_dtDateTime;
  std::uint32_t m_nSeconds = 0;
};
