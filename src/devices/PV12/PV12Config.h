#pragma once
// The 12-channel load-weighing unit's 128-byte configuration image in its two layouts: the
// standard unit and the variant built for one lift maker (told apart by the USB serial
// string). Multi-byte fields are big-endian on the wire and native integers here. Byte 127
// is a checksum that makes all 128 wire bytes sum to 0 mod 256; it is set when packing and
// not tested when unpacking (the unit's own images are taken as they come).
#include <array>
#include <cstdint>
#include <span>

inline constexpr int kPV12ImageSize = 128;
inline constexpr int kPV12IdSize = 6;
using PV12IMAGE = std::array<uint8_t, kPV12ImageSize>;

// Standard layout. Load fields are whole kg, whatever unit the page shows.
struct PV12CONFIG {
  enum RELAY { AL_E = 0, AL_F = 1, AL_O = 2, AL_S = 3, RELAY_COUNT = 4 };
  static constexpr int kReservedOffset = 38;
  static constexpr int kReservedSize = 83;
  static constexpr int kIdOffset = 121;

  int16_t nFullScale = 0;           // 0: load shown as 10 V (20 mA) at the analogue output
  int16_t nTare = 0;                // 2
  std::array<int16_t, RELAY_COUNT> nLimit{};  // 4..11: relays AL-E, AL-F, AL-O, AL-S
  int16_t nLoadDifference = 0;      // 12: allowed rope load difference
  std::array<uint8_t, RELAY_COUNT> byCloser{};  // 14..17: 0 opener, else closer
  uint8_t bySensors = 0;            // 18: channels in use from channel 1
  int8_t nSuspension = 0;           // 19: the n of an n:1 suspension
  uint16_t wRecordA = 0;            // 20: low byte goes into recordings
  uint16_t wRecordB = 0;            // 22
  uint8_t byDisplayUnit = 0;        // 24: 0 kg, 1 tn.sh., 2 tn.l., 3 lbs
  uint8_t byAnalogOffset = 0;       // 25: tenths of a volt
  uint8_t byTarePayload = 0;        // 26: 1 = output shows the payload only
  uint8_t bySensorType = 0;         // 27
  uint16_t wCan = 0;                // 28: bit-rate code x 1000 + node id
  uint16_t wCobId = 0;              // 30
  uint16_t wInhibit = 0;            // 32: tenths of a millisecond
  uint16_t wEvent = 0;              // 34: ms
  uint16_t wHeartbeat = 0;          // 36: ms
  std::array<uint8_t, kReservedSize> reserved{};  // 38..120, carried unchanged
  std::array<uint8_t, kPV12IdSize> id{};          // 121..126
  uint8_t byChecksum = 0;           // 127 as read

  int CanNodeId() const noexcept { return wCan % 1000; }
  int CanRateCode() const noexcept { return wCan / 1000; }
};

// Variant layout.
struct PV12VARIANTCONFIG {
  static constexpr int kFloors = 40;
  static constexpr int kTripsPerCount = 32;
  static constexpr int kReservedOffset = 103;
  static constexpr int kReservedSize = 24;

  int8_t nSensors = 0;       // 0: 1..12 when written
  int8_t nRatioFirst = 0;    // 1: 1..2
  int8_t nRatioSecond = 0;   // 2: 1..15
  uint16_t wRecordB = 0;     // 3
  uint16_t wRecordA = 0;     // 5
  uint8_t bySensorType = 0;  // 7
  uint8_t byCarId = 0;       // 8: 1..16
  std::array<uint8_t, kPV12IdSize> id{};  // 9..14
  uint32_t dwEolTrips = 0;   // 15..17, 24 bits
  uint16_t wEolRunTime = 0;  // 18
  uint16_t wDeformedMask = 0;  // 20: bit k-1 = sensor k deformed
  std::array<uint16_t, kFloors> wFloorTrips{};  // 22 + 2i; one count is 32 trips
  uint8_t byWdCount = 0;     // 102
  std::array<uint8_t, kReservedSize> reserved{};  // 103..126
  uint8_t byChecksum = 0;    // 127 as read
};

// (0 - sum of bytes 0..126) mod 256.
uint8_t PV12Checksum(std::span<const uint8_t, kPV12ImageSize> image) noexcept;

PV12CONFIG UnpackPV12Config(std::span<const uint8_t, kPV12ImageSize> image) noexcept;
PV12VARIANTCONFIG UnpackPV12VariantConfig(std::span<const uint8_t, kPV12ImageSize> image) noexcept;
// The wire image with its checksum.
PV12IMAGE PackPV12Config(const PV12CONFIG& config) noexcept;
PV12IMAGE PackPV12VariantConfig(const PV12VARIANTCONFIG& config) noexcept;
