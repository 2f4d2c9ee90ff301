#pragma once
// Traction drive data ("QV_TractionData" and its packed and extended forms) and the door
// drive data of doors 1..4 ("QV_Door<n>ACXDataExt", also packed): entries of 16 bytes
// (uint32 cycle count, float32 AC current, float32 DC current, float32 fourth value), or of
// 80 bytes (five such entries) when the entries came from a combined record.
//
// Codings (the file sets the flags): running XOR of the four 32-bit values of an entry;
// delta coded in the extended layout (the traction delta-group stream, optionally packed);
// delta coded otherwise in the sign-delta form (a packed stream of that form is not
// decodable and leaves no entries). 80-byte entries are never coded.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLQVItemTractionData : public CTMLItem {
public:
  static constexpr std::uint32_t kEntrySize = 16;
  static constexpr std::uint32_t kEntrySize80 = 80;

  explicit CTMLQVItemTractionData(std::string_view tag = "QV_TractionData") : CTMLItem(tag) {}

  // Valid with at least one 16-byte entry.
  bool Decode() override;

  std::uint32_t GetEntrySize() const noexcept { return m_b80 ? kEntrySize80 : kEntrySize; }
  // Whole entries held; 0 when not valid.
  int GetSampleCount() const noexcept;

  bool m_bExt = false;
  bool m_b80 = false;

protected:
  std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const override;
};
