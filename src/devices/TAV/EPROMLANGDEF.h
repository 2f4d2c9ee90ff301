#pragma once
// One record of an instrument's display-language table, with the image version in which it
// last changed.
#include <array>
#include <cstdint>

struct EPROMLANGDEF {
  std::array<uint8_t, 5> Record{};  // the language record as the instrument stores it
  int nVersion = 0;                 // image version in which the record last changed
  int nSlot = 0;                    // language number, 0 to 43
  int nCount = 0;                   // number of languages; its low byte goes into the block
};
