#pragma once
// The record "Singleweights": twelve int16 rope weights, one per channel of the load
// device in channel order, 24 bytes. The weights before and after a rope adjustment use
// the same layout under their own tags. Whether a channel carries a sensor is told by the
// file's sensor table.
#include <array>

#include "tml/CTMLItem.h"

class CTMLTAVItemSingleWeights : public CTMLItem {
public:
  static constexpr int kChannels = 12;
  static constexpr std::uint32_t kLength = 2 * kChannels;

  CTMLTAVItemSingleWeights() : CTMLItem("Singleweights") {}

  // Valid when the payload holds the twelve weights.
  bool Decode() override;
  // Weight i; 0 when invalid or i is outside 0..11.
  std::int16_t GetWeight(int i) const noexcept;
  // Sum of the twelve weights (inactive channels included); 0 when invalid.
  int GetTotal() const noexcept;

  std::array<std::int16_t, kChannels> m_nWeights{};

protected:
  explicit CTMLTAVItemSingleWeights(std::string_view tag) : CTMLItem(tag) {}
};
