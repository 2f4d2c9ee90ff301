#pragma once
// The wear monitor's travelled distance ("QV_DistanceData", "QV_DistanceDataSQ"): uint32
// counts per sample; count x m_dFactor / 1000 is metres. Running XOR, or a 32-bit
// delta-group stream.
#include "tml/CTMLItem.h"

class CTMLQVItemDistanceContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kSampleSize = 4;

  CTMLQVItemDistanceContinousData() : CTMLItem("QV_DistanceData") {}

  // Valid with at least one sample; a refused delta stream leaves no samples.
  bool Decode() override;

  double m_dFactor = 1.0;  // millimetres per count, from "QV_DistanceFactorToMM"

protected:
  std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const override;
};
