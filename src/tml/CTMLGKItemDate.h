#pragma once
// A date of the ride analyser ("GK_ProdDate", "GK_CalibDate"): 8-bit text, four-digit
// year, a separator, two-digit month, a separator, two-digit day ("2024-03-15").
#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"

class CTMLGKItemDate : public CTMLItem {
public:
  explicit CTMLGKItemDate(std::string_view tag) : CTMLItem(tag) {}

  // Year from the first 4 characters, month from the 2 at position 5, day from the last 2;
  // valid when all three read as numbers and form a date. Fewer than 4 bytes: invalid.
  bool Decode() override;

  const COleDateTime& GetDate() const noexcept { return m_dtDate; }

  COleDateTime m_dtDate;
};
