/*
 * Converts a load-weighing unit's configuration between the 128-byte wire image and a struct, for
 * each of the two layouts. Each Unpack function and its Pack partner spell out the same byte
 * offsets, so a moved field has to be changed in both, or the next write puts it in the wrong
 * place. The `reserved` bytes are copied both ways, which lets a configuration be read, edited and
 * written back without losing them. Both Pack functions end with the checksum.
 */
#include "devices/PV12/PV12Config.h"

#include <algorithm>

#include "platform/Endian.h"

namespace {
void PutU16BE(uint8_t* p, uint16_t v) noexcept { endian::StoreU16BE(p, v); }
// The cast restores the sign: 0xFF 0x38 loads as 65336 and becomes -200.
int16_t GetI16BE(const uint8_t* p) noexcept { return static_cast<int16_t>(endian::LoadU16BE(p)); }
}  // namespace

uint8_t PV12Checksum(std::span<const uint8_t, kPV12ImageSize> image) noexcept {
  unsigned sum = 0;
  for (int i = 0; i < kPV12ImageSize - 1; ++i) sum += image[static_cast<size_t>(i)];
  // Unsigned wrap-around gives the complement: a sum of 300 gives 212, and 300 + 212 = 512 is 0
  // mod 256.
  return static_cast<uint8_t>(0u - sum);
}

PV12CONFIG UnpackPV12Config(std::span<const uint8_t, kPV12ImageSize> image) noexcept {
  const uint8_t* b = image.data();
  PV12CONFIG c;
  c.nFullScale = GetI16BE(b + 0);
  c.nTare = GetI16BE(b + 2);
  // The limits take bytes 4..11 and the closer flags 14..17; the load difference at 12 lies
  // between them and is read after the loop.
  for (int r = 0; r < PV12CONFIG::RELAY_COUNT; ++r) {
    c.nLimit[static_cast<size_t>(r)] = GetI16BE(b + 4 + 2 * r);
    c.byCloser[static_cast<size_t>(r)] = b[14 + r];
  }
  c.nLoadDifference = GetI16BE(b + 12);
  c.bySensors = b[18];
  c.nSuspension = static_cast<int8_t>(b[19]);
  c.wRecordA = endian::LoadU16BE(b + 20);
  c.wRecordB = endian::LoadU16BE(b + 22);
  c.byDisplayUnit = b[24];
  c.byAnalogOffset = b[25];
  c.byTarePayload = b[26];
  c.bySensorType = b[27];
  c.wCan = endian::LoadU16BE(b + 28);
  c.wCobId = endian::LoadU16BE(b + 30);
  c.wInhibit = endian::LoadU16BE(b + 32);
  c.wEvent = endian::LoadU16BE(b + 34);
  c.wHeartbeat = endian::LoadU16BE(b + 36);
  std::copy_n(b + PV12CONFIG::kReservedOffset, PV12CONFIG::kReservedSize, c.reserved.begin());
  std::copy_n(b + PV12CONFIG::kIdOffset, kPV12IdSize, c.id.begin());
  c.byChecksum = b[127];
  return c;
}

PV12IMAGE PackPV12Config(const PV12CONFIG& c) noexcept {
  PV12IMAGE image{};
  uint8_t* b = image.data();
  PutU16BE(b + 0, static_cast<uint16_t>(c.nFullScale));
  PutU16BE(b + 2, static_cast<uint16_t>(c.nTare));
  for (int r = 0; r < PV12CONFIG::RELAY_COUNT; ++r) {
    PutU16BE(b + 4 + 2 * r, static_cast<uint16_t>(c.nLimit[static_cast<size_t>(r)]));
    b[14 + r] = c.byCloser[static_cast<size_t>(r)];
  }
  PutU16BE(b + 12, static_cast<uint16_t>(c.nLoadDifference));
  b[18] = c.bySensors;
  b[19] = static_cast<uint8_t>(c.nSuspension);
  PutU16BE(b + 20, c.wRecordA);
  PutU16BE(b + 22, c.wRecordB);
  b[24] = c.byDisplayUnit;
  b[25] = c.byAnalogOffset;
  b[26] = c.byTarePayload;
  b[27] = c.bySensorType;
  PutU16BE(b + 28, c.wCan);
  PutU16BE(b + 30, c.wCobId);
  PutU16BE(b + 32, c.wInhibit);
  PutU16BE(b + 34, c.wEvent);
  PutU16BE(b + 36, c.wHeartbeat);
  std::copy(c.reserved.begin(), c.reserved.end(), b + PV12CONFIG::kReservedOffset);
  std::copy(c.id.begin(), c.id.end(), b + PV12CONFIG::kIdOffset);
  // Computed last because it covers bytes 0..126; c.byChecksum, the value once read, plays no
  // part.
  image[127] = PV12Checksum(image);
  return image;
}

PV12VARIANTCONFIG UnpackPV12VariantConfig(std::span<const uint8_t, kPV12ImageSize> image) noexcept {
  const uint8_t* b = image.data();
  PV12VARIANTCONFIG c;
  c.nSensors = static_cast<int8_t>(b[0]);
  c.nRatioFirst = static_cast<int8_t>(b[1]);
  c.nRatioSecond = static_cast<int8_t>(b[2]);
  // Record B comes before record A here, the reverse of the standard layout.
  c.wRecordB = endian::LoadU16BE(b + 3);
  c.wRecordA = endian::LoadU16BE(b + 5);
  c.bySensorType = b[7];
  c.byCarId = b[8];
  std::copy_n(b + 9, kPV12IdSize, c.id.begin());
  // Three bytes, high first: 0x01 0x11 0x70 is 65536 + 4464 = 70000.
  c.dwEolTrips = (uint32_t{b[15]} << 16) | (uint32_t{b[16]} << 8) | b[17];
  c.wEolRunTime = endian::LoadU16BE(b + 18);
  c.wDeformedMask = endian::LoadU16BE(b + 20);
  // The last count (i = 39) takes bytes 100 and 101, right before byWdCount at 102.
  for (int i = 0; i < PV12VARIANTCONFIG::kFloors; ++i) c.wFloorTrips[static_cast<size_t>(i)] = endian::LoadU16BE(b + 22 + 2 * i);
  c.byWdCount = b[102];
  std::copy_n(b + PV12VARIANTCONFIG::kReservedOffset, PV12VARIANTCONFIG::kReservedSize, c.reserved.begin());
  c.byChecksum = b[127];
  return c;
}

PV12IMAGE PackPV12VariantConfig(const PV12VARIANTCONFIG& c) noexcept {
  PV12IMAGE image{};
  uint8_t* b = image.data();
  b[0] = static_cast<uint8_t>(c.nSensors);
  b[1] = static_cast<uint8_t>(c.nRatioFirst);
  b[2] = static_cast<uint8_t>(c.nRatioSecond);
  PutU16BE(b + 3, c.wRecordB);
  PutU16BE(b + 5, c.wRecordA);
  b[7] = c.bySensorType;
  b[8] = c.byCarId;
  std::copy(c.id.begin(), c.id.end(), b + 9);
  // Only the low 24 bits fit: a count above 16777215 loses its upper byte.
  b[15] = static_cast<uint8_t>(c.dwEolTrips >> 16);
  b[16] = static_cast<uint8_t>(c.dwEolTrips >> 8);
  b[17] = static_cast<uint8_t>(c.dwEolTrips);
  PutU16BE(b + 18, c.wEolRunTime);
  PutU16BE(b + 20, c.wDeformedMask);
  for (int i = 0; i < PV12VARIANTCONFIG::kFloors; ++i) PutU16BE(b + 22 + 2 * i, c.wFloorTrips[static_cast<size_t>(i)]);
  b[102] = c.byWdCount;
  std::copy(c.reserved.begin(), c.reserved.end(), b + PV12VARIANTCONFIG::kReservedOffset);
  image[127] = PV12Checksum(image);
  return image;
}
