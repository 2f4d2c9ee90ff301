#pragma once
// Parameter blocks of the simulated instruments as the tests and quillon-sim set them up.
#include <QDate>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "sim/CSimTAVDevice.h"

// A load device's block: identity (offset 255), calibration date (261..263), battery (252)
// and memory (253) codes; the rest zero.
inline std::vector<uint8_t> SimLoadDeviceBlock(const std::array<uint8_t, 6>& id, QDate calibrated, uint8_t battery,
                                               uint8_t memory) {
  std::vector<uint8_t> block(CSimTAVDevice::kBlockLength, 0);
  std::copy(id.begin(), id.end(), block.begin() + 255);
  block[261] = static_cast<uint8_t>(calibrated.day());
  block[262] = static_cast<uint8_t>(calibrated.month());
  block[263] = static_cast<uint8_t>(calibrated.year() - 2000);
  block[252] = battery;
  block[253] = memory;
  return block;
}

// An acceleration device's block (from the simulator's own): X, Y, Z and the second Z, 4 GB,
// the family's identity, made on 2 January 2021, 2 g ranges and 8 g on the second Z, the
// default rates.
inline std::vector<uint8_t> SimAccelFourAxesBlock(std::vector<uint8_t> block) {
  block[64] = 0x0F;
  block[65] = 1;
  block[68] = '6';
  block[76] = 2;
  block[77] = 1;
  block[78] = 21;
  for (int k = 0; k < 4; ++k) block[size_t(79 + k)] = k < 3 ? 2 : 8;
  std::fill(block.begin() + 83, block.begin() + 91, 0);
  return block;
}
