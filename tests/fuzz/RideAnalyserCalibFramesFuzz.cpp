// Fuzz target for the ride analyser's calibration stream as it is cut into frames: the input
// arrives in reads of the sizes its first byte gives; every frame taken must be 10 bytes of
// the stream from 0x02 to 0x03, in stream order, and the bytes held for a frame stay fewer
// than a frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rideanalyser/FenwynCalibFrames.h"

namespace {
bool FrameIsAt(const std::uint8_t* stream, std::size_t size, std::size_t at, const CALIBFRAME& frame) {
  if (at + CFenwynCalibFrames::kFrameSize > size || stream[at] != 0x02 || stream[at + 9] != 0x03) return false;
  const auto value = [&](std::size_t offset) {
    return static_cast<std::int16_t>(stream[at + offset] | stream[at + offset + 1] << 8);
  };
  return frame.x == value(1) && frame.y == value(3) && frame.z == value(5) && frame.temperature == value(7);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  const std::uint8_t* stream = data + 1;
  const std::size_t length = size - 1;
  CFenwynCalibFrames frames;
  std::size_t searchFrom = 0;  // frames come in stream order
  for (std::size_t at = 0; at < length; at += chunk) {
    frames.Append(stream + at, std::min(chunk, length - at));
    CALIBFRAME frame;
    while (frames.Next(frame)) {
      std::size_t found = searchFrom;
      while (found < length && !FrameIsAt(stream, length, found, frame)) ++found;
      if (found >= length) __builtin_trap();
      searchFrom = found + CFenwynCalibFrames::kFrameSize;
    }
    if (frames.Pending() >= CFenwynCalibFrames::kFrameSize) __builtin_trap();
  }
  return 0;
}
