#pragma once
// The load device's parameter block as the device protocol and the "Parameters" record
// carry it: an image of 2048 bytes followed by the 16-bit byte sum. The record holds the
// first 286 bytes.
//
// Block layout (multi-byte values little-endian):
//   0        character table number of the device's texts (the id record is read with it)
//   1..2     not interpreted
//   3..26    twelve 2-byte channel entries
//   27       not interpreted
//   28..247  44 entries of 5 bytes
//   248..251 uint32 flag word; 0x80: two-year calibration interval
//   252      battery capacity code (0: 4.5 Ah, 1: 6.75 Ah, 2: 9 Ah)
//   253      memory size code (0: 2 GB, 1: 4 GB, 2: 8 GB)
//   254      not interpreted
//   255..260 device serial number, shown as 12 hexadecimal digits
//   261..263 last calibration: day, month, year - 2000
//   264..266 production date: day, month, year - 2000
//   267      not interpreted
//   268..285 16 bytes, then an int16 (not read by the file classes)
#include <cstdint>

struct TAVPARAMETERS {
  static constexpr int kImageSize = 2048;
  static constexpr int kCharTable = 0;
  static constexpr int kFlagWord = 248;
  static constexpr int kBatteryCode = 252;
  static constexpr int kMemoryCode = 253;
  static constexpr int kSerial = 255;
  static constexpr int kSerialSize = 6;
  static constexpr int kCalibDate = 261;
  static constexpr int kProductionDate = 264;
  // Flag word bit: the device is calibrated every two years.
  static constexpr std::uint32_t kFlagTwoYearCalibration = 0x80;

  std::uint8_t data[kImageSize] = {};
  std::uint16_t sum = 0;
};
