#pragma once
// One channel of the load device's sensor table, 16 bytes in the "Sensordata" record:
//   0..5   sensor serial number, shown as 12 hexadecimal digits
//   6..8   calibration day, month, year - 2000
//   9      a sensor parameter, carried unchanged
//   10     sensor type code
//   11     active: a sensor is in use on this channel
//   12     second flag; only sensors with this and the active byte set are listed
//   13     not interpreted
//   14..15 int16, high byte first in the record
#include <cstdint>

struct TAVSENSORENTRY {
  static constexpr int kSize = 16;
  static constexpr int kSerialSize = 6;

  std::uint8_t bySerial[kSerialSize] = {};
  std::uint8_t byCalibDay = 0;
  std::uint8_t byCalibMonth = 0;
  std::uint8_t byCalibYear = 0;
  std::uint8_t byParameter = 0;
  std::uint8_t byType = 0;
  std::uint8_t byActive = 0;
  std::uint8_t byFlag = 0;
  std::uint8_t byReserved = 0;
  std::int16_t nValue = 0;

  friend bool operator==(const TAVSENSORENTRY&, const TAVSENSORENTRY&) = default;
};
