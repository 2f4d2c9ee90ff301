#pragma once
// A peak list of the ride analyser ("GK_PeaksX" ...): entries of 16 bytes, carried for the
// reports as stored.
#include "tml/CTMLItem.h"

class CTMLGKItemPeak : public CTMLItem {
public:
  static constexpr std::uint32_t kEntrySize = 16;

  explicit CTMLGKItemPeak(std::string_view tag) : CTMLItem(tag) {}

  // Valid whenever a payload buffer exists; counts whole entries.
  bool Decode() override {
    m_bValid = m_pData != nullptr;
    m_nCount = m_bValid ? static_cast<int>(m_nLength / kEntrySize) : 0;
    return m_bValid;
  }

  int m_nCount = 0;
};
