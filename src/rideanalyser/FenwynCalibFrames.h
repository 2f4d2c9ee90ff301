#pragma once
// Cuts the ride analyser's calibration stream into frames. A frame is 10 bytes:
//   offset 0 0x02, 1..2 X, 3..4 Y, 5..6 Z (raw digits), 7..8 temperature (whole °C), 9 0x03;
//   every value signed 16-bit little-endian.
// Bytes are collected across reads, so a frame split over two reads is still found; bytes
// that cannot start a frame (no 0x02, or no 0x03 nine bytes later) are dropped one at a time
// until the stream lines up again.
#include <cstddef>
#include <cstdint>
#include <vector>

struct CALIBFRAME {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t temperature = 0;
};

class CFenwynCalibFrames {
public:
  static constexpr size_t kFrameSize = 10;

  // Adds bytes as they were read.
  void Append(const uint8_t* bytes, size_t count);
  // Takes the next whole frame; false when the bytes collected hold none (yet).
  bool Next(CALIBFRAME& frame);
  // Bytes held for a frame not yet complete.
  size_t Pending() const { return m_bytes.size() - m_nStart; }
  void Clear();

private:
  std::vector<uint8_t> m_bytes;
  size_t m_nStart = 0;  // first byte not yet used or dropped
};
