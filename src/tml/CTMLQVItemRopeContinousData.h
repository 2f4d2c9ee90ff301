#pragma once
// The wear monitor's single rope loads ("QV_SingleRopeLoad", "QV_SingleRopeLoadSQ"): one
// int16 per rope and sample; the rope count comes from "QV_NumOfRopes" (1 to 12).
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLQVItemRopeContinousData : public CTMLItem {
public:
  static constexpr int kMaxRopes = 12;

  CTMLQVItemRopeContinousData() : CTMLItem("QV_SingleRopeLoad") {}

  // Valid with a rope count of 1 to 12 and at least one sample; running XOR over the rope
  // channels or a delta-group stream of that many 16-bit channels.
  bool Decode() override;

  // Whole samples held; 0 when not valid.
  int GetSampleCount() const noexcept;
  // Rope `rope` of sample `index`; 0 outside.
  std::int16_t GetLoad(std::uint32_t index, int rope) const noexcept;

  std::uint8_t m_nCount = 1;

protected:
  std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const override;
};
