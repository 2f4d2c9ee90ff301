/*
 * Configures the load device simulation as a unit without a session, with its own block length,
 * version bytes and preset block fields, and replaces the block checksum.
 */
#include "sim/CSimDOVDevice.h"

#include <algorithm>

CSimDOVDevice::CSimDOVDevice() : CSimTAVDevice(kUnitBlockLength) {
  m_bNoSession = true;
  m_nVersionMajorOffset = 5;
  m_bWriteSumLowFirst = true;
  SetVersionBytes(std::vector<uint8_t>{'D', 'O', 'V', ' ', 'V', 1, '.', 4, 4});
  // Named fields of the block: battery 9 Ah, memory 4 GB, an identity, calibrated on
  // 15 March 2025, second date 1 April 2026.
  std::vector<uint8_t> block = Block();
  block[228] = 2;
  block[229] = 1;
  const uint8_t id[] = {0xD0, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  // The six identity bytes fill offsets 231 to 236, directly before the dates at 237 to 242.
  std::copy(std::begin(id), std::end(id), block.begin() + 231);
  const uint8_t dates[] = {15, 3, 25, 1, 4, 26};
  std::copy(std::begin(dates), std::end(dates), block.begin() + 237);
  SetBlock(block);
}

uint16_t CSimDOVDevice::UnitChecksum(const std::vector<uint8_t>& bytes) {
  // A byte sum of 0x1234 gives 0xEDCB.
  return static_cast<uint16_t>(~ByteSum(bytes));
}

uint16_t CSimDOVDevice::BlockChecksum(const std::vector<uint8_t>& block) const { return UnitChecksum(block); }
