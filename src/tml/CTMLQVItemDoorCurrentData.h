#pragma once
// The wear monitor's door motor currents ("QV_DoorCurrent", "QV_DoorCurrentSQ"): 4 x 16-bit
// per sample, one per door, scaled with m_fFactor (from "QV_DoorCurrentFactor").
#include <array>

#include "tml/CTMLItem.h"

class CTMLQVItemDoorCurrentData : public CTMLItem {
public:
  static constexpr std::uint32_t kSampleSize = 8;

  CTMLQVItemDoorCurrentData() : CTMLItem("QV_DoorCurrent") {}

  // Valid with at least one sample; running XOR over the four channels or a delta-group
  // stream of four 16-bit channels.
  bool Decode() override;

  std::array<float, 4> m_fFactor{1.0f, 1.0f, 1.0f, 1.0f};

protected:
  std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const override;
};
