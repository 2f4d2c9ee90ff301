#pragma once
// The ride analyser's scale factors "GK_FACTOR": up to 3 x int32 (X, Y, Z); a value the
// payload does not hold is 0.
#include <array>
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLGKItemFactor : public CTMLItem {
public:
  CTMLGKItemFactor() : CTMLItem("GK_FACTOR") {}

  // Valid whenever a payload buffer exists.
  bool Decode() override;
  std::array<std::int32_t, 3> GetFactors() const noexcept;
};
