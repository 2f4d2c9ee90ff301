#pragma once
// The acceleration recorder's calibration block, the payload of the record "Parameters".
//
// On disk: 191 bytes, little-endian, no padding.
//   0    4 x uint16  wOffset        zero offset of channels 0..3 in raw counts
//   8    4 x uint16  wGain          counts for 2 x 9.80665 m/s^2 (0 is read as 1)
//   16   9 x float32 fAxis          axis matrix, row-major (row r: output axis r from channels 0..2)
//   52   uint32      dwReserved52
//   56   uint32      dwReserved56
//   60   uint32      dwFlags        bit 0x10: two-year calibration interval
//   64   int16       wReserved64
//   66   uint8       byReserved66
//   67   6 bytes     bySerial       shown as 12 hexadecimal digits
//   73   3 bytes     byCalibDate    day, month, year - 2000
//   76   3 bytes     byProdDate     day, month, year - 2000
//   79   4 bytes     byReserved79
//   83   4 x uint16  wRate          sample rates of channels 0..3 in Hz (0: default)
//   91   uint8       byDeviceType   0 recorder, 1 older model, 2 converted analyser file, 3 ride monitor
//   92   96 bytes    byReserved92
//   188  uint8       byReserved188
//   189  uint16      wChecksum      sum of bytes 0..188, modulo 65536
// Reserved fields are carried through unchanged. The block is read and written field by
// field; the in-memory struct has its own alignment and is never copied as bytes.
#include <array>
#include <cstdint>
#include <span>

struct VR3CONFIGBLOCK {
  static constexpr std::size_t kSize = 191;
  static constexpr std::size_t kSummedBytes = 189;

  std::array<std::uint16_t, 4> wOffset{};
  std::array<std::uint16_t, 4> wGain{};
  std::array<float, 9> fAxis{};
  std::uint32_t dwReserved52 = 0;
  std::uint32_t dwReserved56 = 0;
  std::uint32_t dwFlags = 0;
  std::int16_t wReserved64 = 0;
  std::uint8_t byReserved66 = 0;
  std::array<std::uint8_t, 6> bySerial{};
  std::array<std::uint8_t, 3> byCalibDate{};
  std::array<std::uint8_t, 3> byProdDate{};
  std::array<std::uint8_t, 4> byReserved79{};
  std::array<std::uint16_t, 4> wRate{};
  std::uint8_t byDeviceType = 0;
  std::array<std::uint8_t, 96> byReserved92{};
  std::uint8_t byReserved188 = 0;
  std::uint16_t wChecksum = 0;

  friend bool operator==(const VR3CONFIGBLOCK&, const VR3CONFIGBLOCK&) = default;
};

// Option bit of dwFlags: the recorder is calibrated every two years.
inline constexpr std::uint32_t kVR3FlagTwoYearCalibration = 0x10;

// Sum of the first 189 bytes as unsigned values, modulo 65536. `bytes` holds at least 189.
std::uint16_t VR3ConfigBlockSum(std::span<const std::uint8_t> bytes) noexcept;

// Reads the fields from the first 191 bytes. False, `out` unchanged, when fewer than 191
// bytes are there or the stored sum differs from the byte sum.
bool ReadVR3ConfigBlock(std::span<const std::uint8_t> bytes, VR3CONFIGBLOCK& out) noexcept;

// Writes the fields into 191 bytes with the sum of bytes 0..188 in place of wChecksum.
void WriteVR3ConfigBlock(const VR3CONFIGBLOCK& block, std::span<std::uint8_t, VR3CONFIGBLOCK::kSize> out) noexcept;
