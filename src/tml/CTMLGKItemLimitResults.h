#pragma once
// The ride analyser's evaluation against its built-in limit set "GK_Limitresult": a block
// of exactly 323 bytes, carried for the reports as stored.
#include "tml/CTMLItem.h"

class CTMLGKItemLimitResults : public CTMLItem {
public:
  static constexpr std::uint32_t kLength = 323;

  CTMLGKItemLimitResults() : CTMLItem("GK_Limitresult") {}

  // Valid only with exactly 323 bytes.
  bool Decode() override {
    m_bValid = m_pData != nullptr && m_nLength == kLength;
    return m_bValid;
  }
};
