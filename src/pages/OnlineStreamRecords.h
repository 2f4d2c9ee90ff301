#pragma once
// The records of the online measurement's two streams, as they come from the devices, as
// they go into the files and as they go to the page's live charts.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "devices/VR3/VR3SampleRecord.h"

// One acceleration record for the live chart (WM_MEAS_ACCEL_DATA payload).
struct ACCSTREAMREC {
  uint32_t counter = 0;
  uint16_t x = 0, y = 0, z = 0;
  std::array<uint16_t, 6> secondZ{};
};

// One load frame for the live chart (WM_MEAS_LOAD_DATA payload).
struct LOADSTREAMREC {
  uint16_t counter = 0;
  std::array<int16_t, 12> values{};
};

// The samples of a framed 24-byte acceleration record.
ACCSTREAMREC DecodeAccelRecord(const uint8_t* record);

// The most counter values one gap is filled for: a minute of records at the device's 1000 a
// second. Records lost on the bridge leave gaps of a few records; a counter further ahead is
// a damaged counter (one bad byte moves it by 2^8 to 2^31), which is stored once and starts
// the count again, as a device reset does.
inline constexpr uint32_t kAccelMaxGapFill = 60000;
// The measurement record's length is 32 bits: the stream holds at most this many bytes
// (about 49 hours at 1000 records a second).
inline constexpr uint64_t kAccelMaxStreamBytes = UINT32_MAX;

// Keeps the acceleration file at one record per counter value. A record whose counter is
// ahead of the last one by more than one (and by at most kAccelMaxGapFill + 1) is preceded
// by a copy of itself for every counter value missing, each copy stamped with the value it
// stands for, so that the file's reader (which drops repeated counters) sees the recording
// at its full length and in step with the other devices' files. A counter that is not ahead
// (device reset, wrap-around) or too far ahead starts the count again without filling.
class CAccelGapFiller {
public:
  explicit CAccelGapFiller(uint64_t maxBytes = kAccelMaxStreamBytes) : m_maxBytes(maxBytes) {}

  // Appends the records that `record` (24 bytes, framed) puts into the file to `out`;
  // returns how many (1 + the copies). 0 when they would take the stream past its largest
  // size: nothing is appended, and the recording ends there.
  uint32_t Append(const uint8_t* record, std::vector<uint8_t>& out);
  std::optional<uint32_t> LastCounter() const { return m_last; }
  // The bytes appended so far (never above the largest size).
  uint64_t Bytes() const noexcept { return m_bytes; }

private:
  std::optional<uint32_t> m_last;
  uint64_t m_maxBytes;
  uint64_t m_bytes = 0;
};

// The load device's frame after its 'S' mark: counter (u16 LE), 12 values (i16 LE), 0x10.
inline constexpr int kLoadFrameSize = 27;
inline constexpr uint8_t kLoadFrameEnd = 0x10;
// Frames a second the load device streams, whatever its firmware.
inline constexpr uint16_t kLoadFramesPerSecond = 100;
// The frame as the live chart takes it; nothing when its end mark is wrong.
std::optional<LOADSTREAMREC> DecodeLoadFrame(std::span<const uint8_t, kLoadFrameSize> frame);
// The channel factor of the load device's suspension code (1 for an unknown code).
uint16_t LoadSuspensionFactor(int code);

// The load device's frame counter is 16 bits and wraps after 65536 frames (about 11 minutes
// at 100 frames a second). The sync files need a counter that keeps rising over a longer
// recording: this one carries the wraps on into 32 bits, starting at the first frame's counter.
class CFrameCounterUnwrap {
public:
  uint32_t Next(uint16_t counter);

private:
  std::optional<uint32_t> m_value;
};

// The live charts' refresh interval in milliseconds for a refresh rate per second.
int RefreshIntervalMs(int rate);
