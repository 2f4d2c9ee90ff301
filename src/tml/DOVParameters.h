#pragma once
// The parameter block of the inspection system's test-control unit, as the unit stores it
// in the "Parameters" record of its test file (offsets of the stored form):
//   0        character-set code of the unit's keyboard (see CTMLDOVItemParameters::GetCharLayout)
//   1        unit setting
//   2..221   44 entries of 5 bytes, unit settings
//   222      unit system of the unit's values: 0 metric, 1 imperial
//   223      standard: 0 "EN 81", 1 "A17.1/B44", 2 "SS 550"
//   224..227 int32 option word, little-endian; bit value 2: calibration interval of 730 days
//   228..230 unit settings
//   231..236 serial number, 6 bytes
//   237..239 last calibration: day, month, year - 2000
//   240..242 production date: day, month, year - 2000
//   243..247 unit settings
//   248..527 35 pairs of IEEE floats, each stored most significant byte first
//   528..529 unit settings
//   530..1552 reserved area, stored last byte first
//   1553     unit setting
// The record then holds the uint16 checksum (little-endian) at 1554..1555.
//
// Here the option word and the floats are in native byte order and the reserved area in
// its own order; every other byte, the character-set code included, is as stored, so a
// block read and written again is the same bytes. The settings the program does not
// interpret are carried unchanged.
#include <array>
#include <cstdint>

struct DOVPARAMETERS {
  static constexpr std::size_t kSize = 1554;  // stored size without the checksum

  std::uint8_t byCharSet = 0;
  std::uint8_t bySetting1 = 0;
  std::array<std::array<std::uint8_t, 5>, 44> bySettings{};
  std::uint8_t byUnitSystem = 0;
  std::uint8_t byStandard = 0;
  std::int32_t nOptions = 0;
  std::array<std::uint8_t, 3> bySettings228{};
  std::array<std::uint8_t, 6> bySerial{};
  std::array<std::uint8_t, 3> byCalibDate{};  // day, month, year - 2000
  std::array<std::uint8_t, 3> byProdDate{};   // day, month, year - 2000
  std::array<std::uint8_t, 5> bySettings243{};
  std::array<std::array<float, 2>, 35> fPairs{};
  std::array<std::uint8_t, 2> bySettings528{};
  std::array<std::uint8_t, 1023> byReserved{};
  std::uint8_t bySetting1553 = 0;
};

// Option word bit: the unit is calibrated every two years.
inline constexpr std::int32_t kDOVOptionTwoYearCalibration = 0x2;
