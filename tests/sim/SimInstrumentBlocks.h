#pragma once
// Parameter blocks of the simulated instruments as the tests and quillon-sim set them up.
#include <QDate>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "sim/CSimDOVDevice.h"
#include "sim/CSimTAVDevice.h"
#include "sim/CSimVR3Device.h"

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

// The inspection system's test-control unit: battery (228) and memory (229) codes, identity
// 0A1B2C3D4E5F (231..236), calibration date (237..239); the rest zero.
inline std::vector<uint8_t> SimControlUnitBlock(QDate calibrated, uint8_t memoryCode, uint8_t batteryCode) {
  std::vector<uint8_t> block(CSimDOVDevice::kUnitBlockLength, 0);
  block[228] = batteryCode;
  block[229] = memoryCode;
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  std::copy(std::begin(id), std::end(id), block.begin() + 231);
  block[237] = static_cast<uint8_t>(calibrated.day());
  block[238] = static_cast<uint8_t>(calibrated.month());
  block[239] = static_cast<uint8_t>(calibrated.year() - 2000);
  return block;
}

// The inspection system's sensor unit: identity 202600000742 (67..72), calibration date
// (73..75); the rest zero.
inline std::vector<uint8_t> SimSensorUnitBlock(QDate calibrated) {
  std::vector<uint8_t> block(CSimVR3Device::kParameterBlockLength, 0);
  const uint8_t id[] = {0x20, 0x26, 0x00, 0x00, 0x07, 0x42};
  std::copy(std::begin(id), std::end(id), block.begin() + 67);
  block[73] = static_cast<uint8_t>(calibrated.day());
  block[74] = static_cast<uint8_t>(calibrated.month());
  block[75] = static_cast<uint8_t>(calibrated.year() - 2000);
  return block;
}

// The inspection system's load device: identity 120000000099, battery and memory codes zero.
inline std::vector<uint8_t> SimInspectionLoadBlock(QDate calibrated) {
  return SimLoadDeviceBlock({0x12, 0x00, 0x00, 0x00, 0x00, 0x99}, calibrated, 0, 0);
}
