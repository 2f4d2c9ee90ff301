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

// Keeps the acceleration file at one record per counter value. A record whose counter is
// ahead of the last one by more than one is preceded by a copy of itself for every counter
// value missing, each copy stamped with the value it stands for, so that the file's reader
// (which drops repeated counters) sees the recording at its full length and in step with
// the other devices' files. A counter that is not ahead (device reset, wrap-around) starts
// the count again without filling.
class CAccelGapFiller {
public:
  // Appends the records that `record` (24 bytes, framed) puts into the file to `out`;
  // returns how many (1 + the copies).
  uint32_t Append(const uint8_t* record, std::vector<uint8_t>& out);
  std::optional<uint32_t> LastCounter() const { return m_last; }

private:
  std::optional<uint32_t> m_last;
};

// The load device's frame after its 'S' mark: counter (u16 LE), 12 values (i16 LE), 0x10.
inline constexpr int kLoadFrameSize = 27;
inline constexpr uint8_t kLoadFrameEnd = 0x10;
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
