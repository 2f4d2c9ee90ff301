#pragma once
// The wear monitor's car load ("QV_WeightData", "QV_WeightDataSQ"): int16 per sample.
// Running XOR, or a delta-group stream of one 16-bit channel.
#include "tml/CTMLItem.h"

class CTMLQVLoadItemContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kSampleSize = 2;

  CTMLQVLoadItemContinousData() : CTMLItem("QV_WeightData") {}

  // Valid with at least one sample; a refused delta stream leaves no samples.
  bool Decode() override;

protected:
  std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const override;
};
