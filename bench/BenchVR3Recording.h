#pragma once
// An acceleration-device recording for the benchmarks, written as the recorder streams it:
// version, calibration block, date and id, then `seconds` x 1000 sample records of 24
// bytes with varying values, then the end record.
#include <QByteArray>
#include <QString>

#include <cstdint>

#include "tml/CTMLFileVR3.h"

namespace benchvr3 {

inline constexpr std::uint32_t kRecordSize = 24;

inline bool WriteRecording(const QString& path, std::uint32_t seconds) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {32768, 32768, 32768, 32768};
  block.wGain = {6553, 6553, 6553, 3276};
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x12, 0x34};
  block.byCalibDate = {1, 1, 24};
  block.byProdDate = {1, 1, 20};
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 1, 12, 0, 0)) || !file.m_ID.SetID("BENCH") ||
      !file.BeginStreamingSave(path)) {
    return false;
  }
  QByteArray chunk(1000 * kRecordSize, '\0');
  for (std::uint32_t second = 0; second < seconds; ++second) {
    for (std::uint32_t k = 0; k < 1000; ++k) {
      char* r = chunk.data() + k * kRecordSize;
      const std::uint32_t index = second * 1000 + k;
      r[0] = 'S';
      for (int b = 0; b < 4; ++b) r[1 + b] = static_cast<char>((index >> (8 * b)) & 0xFF);
      for (int w = 0; w < 9; ++w) {
        const auto v = static_cast<std::uint16_t>(32768 + (index * (w + 3)) % 2000);
        r[5 + 2 * w] = static_cast<char>(v & 0xFF);
        r[6 + 2 * w] = static_cast<char>(v >> 8);
      }
      r[23] = 0x13;
    }
    if (!file.Write(chunk)) return false;
  }
  return file.EndStreamingSave(seconds * 1000 * kRecordSize);
}

}  // namespace benchvr3
