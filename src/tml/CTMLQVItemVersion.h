#pragma once
// The version records of the wear monitor ("QV_Version": "QV V" + number) and of the ride
// analyser ("GK_Version", "GK_AppVersion": "GK V" or "GK AV" + number): ASCII text of at
// least 8 bytes. The number is read in the C locale as a float; firmware thresholds are
// compared in float.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tml/CTMLItem.h"

class CTMLQVItemVersion : public CTMLItem {
public:
  static constexpr std::uint32_t kMinLength = 8;

  // `words` are the texts in front of the number, tried in order.
  CTMLQVItemVersion(std::string_view tag, std::initializer_list<std::string_view> words);

  // Valid with at least 8 bytes whose text is one of the words followed by a number.
  bool Decode() override;
  // Written as it was read; nothing to prepare.
  bool Encode() override { return true; }

  float GetVersion() const noexcept { return m_fVersion; }

  float m_fVersion = 0.0f;

private:
  std::vector<std::string> m_words;
};
