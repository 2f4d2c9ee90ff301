#pragma once
// The ride analyser's zero offsets "GK_OFFSET": up to 3 x int16 (X, Y, Z); a value the
// payload does not hold is 0.
#include <array>
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLGKItemOffset : public CTMLItem {
public:
  CTMLGKItemOffset() : CTMLItem("GK_OFFSET") {}

  // Valid whenever a payload buffer exists.
  bool Decode() override;
  std::array<std::int16_t, 3> GetOffsets() const noexcept;
};
