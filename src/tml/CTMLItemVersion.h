#pragma once
// The version record "Version": the text "V" + number + CR LF, written with two decimals
// in exactly 7 bytes (versions 0.00 to 9.99). A payload of 19 bytes or more carries a
// 12-byte prefix in front of the text. Device variants put a device word in front of the
// "V" and have their own fixed length.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tml/CTMLItem.h"

class CTMLItemVersion : public CTMLItem {
public:
  CTMLItemVersion();

  // Valid when one number is read behind the record's text.
  bool Decode() override;
  // The version records write what was set; nothing to prepare.
  bool Encode() override { return true; }
  // Formats the version with two decimals; when the text has exactly the record's length
  // it becomes the payload and the item is valid, otherwise the item is left invalid.
  virtual bool SetVersion(float version);

  float GetVersion() const noexcept { return m_fVersion; }
  // The record's fixed length when written.
  std::uint32_t GetFixedLength() const noexcept { return m_nFixedLength; }

  float m_fVersion = 0.0f;

protected:
  // `writeWord` precedes the number when writing ("SND V"); `readWords` are tried in
  // order when reading; `skipPrefix`: a payload of 19 bytes or more is read from its
  // 13th byte on.
  CTMLItemVersion(std::string_view writeWord, std::uint32_t fixedLength,
                  std::initializer_list<std::string_view> readWords, bool skipPrefix);

private:
  std::string m_strWriteWord;
  std::vector<std::string> m_readWords;
  std::uint32_t m_nFixedLength;
  bool m_bSkipPrefix;
};
