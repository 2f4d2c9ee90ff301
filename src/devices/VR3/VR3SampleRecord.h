#pragma once
// The 24-byte sample record of the acceleration device and the sensor unit, as they stream
// it and as their files store it: 'S', the record counter (u32 little-endian), x, y, z and
// six samples of the second z axis (u16 little-endian, oldest first), 0x13.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kVR3SampleRecordSize = 24;
inline constexpr uint8_t kVR3RecordStart = 'S';
inline constexpr uint8_t kVR3RecordEnd = 0x13;

// Whether the record begins with its start mark and ends with its end mark.
inline bool IsFramedVR3Record(const uint8_t* record) {
  return record[0] == kVR3RecordStart && record[kVR3SampleRecordSize - 1] == kVR3RecordEnd;
}

inline uint32_t VR3RecordCounter(const uint8_t* record) {
  return uint32_t(record[1]) | uint32_t(record[2]) << 8 | uint32_t(record[3]) << 16 | uint32_t(record[4]) << 24;
}

inline void SetVR3RecordCounter(uint8_t* record, uint32_t counter) {
  for (int i = 0; i < 4; ++i) record[1 + i] = static_cast<uint8_t>(counter >> (8 * i));
}
