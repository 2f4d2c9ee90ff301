#pragma once
// The buffer simulation file's version record: "Buffer V" + the version with four
// decimals, 14 bytes, no line end; read as "Buffer V%f", valid with at least 14 bytes.
#include "tml/CTMLItem.h"

class CTMLItemBufferVersion : public CTMLItem {
public:
  static constexpr std::uint32_t kPayloadSize = 14;

  explicit CTMLItemBufferVersion(std::string_view tag) : CTMLItem(tag) {}

  bool Decode() override;
  // Versions 0.0000 to 9.9999 fit; another leaves the item invalid.
  bool SetVersion(float version);
  float GetVersion() const noexcept { return m_fVersion; }

  float m_fVersion = 0.0f;
};
