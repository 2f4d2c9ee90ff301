#pragma once
// Writes the older hand-held terminal's download file (".dld") from a ride recording, the
// layout the batch evaluation's hand-terminal import reads (little-endian, no padding):
//   0        "QW7.15" (tag and format version)
//   6        'D'
//   7        128-byte header block:
//              0   uint32 serial number
//              4   4 bytes 0
//              8   float64 calibration date (OLE date; 0 when not known)
//              16  (float32 offset, float32 gain) of X, Y, Z and the fourth channel:
//                  (32768, 32768), (32768, -32768), (16384, -32768), (32768, -8192)
//              48  float32 0.0, float32 1.0
//              56  9 x float32 axis matrix, the identity
//              92  36 bytes 0
//   135      CR
//   136      N sample records of 17 bytes:
//              0 'N', 1 counter 0..249 (then 0 again), 2 X, 4 Y, 6 Z (uint16),
//              8 and 10 fourth channel 32768, 12 0, 14 sound level word, 16 CR
//   136+17N  uint32 0
//   140+17N  hour, minute, day, month, year - 2000 of the recording (one byte each)
// A reader turns a word w of a channel with (offset o, gain g) back into m/s² as
// (w - o) x 2 x 9.80665 / g.
#include <QString>

#include <cstdint>

#include "platform/CFile.h"
#include "platform/COleDateTime.h"

class CDldWriter {
public:
  static constexpr std::uint32_t kHeaderBlockSize = 128;
  static constexpr std::uint32_t kRecordSize = 17;
  static constexpr int kCounterWrap = 250;

  // The serial text read as a decimal number as far as it holds decimal digits (leading
  // white space skipped), stored as its low 32 bits; 0 when it starts with no digit.
  static std::uint32_t SerialNumber(const QString& text) noexcept;
  // The sample words of accelerations in m/s² (Z with gravity removed): the counts of the
  // header's offsets and gains, truncated and held to 0..65535 (a value beyond the range
  // stays at the end of the range instead of wrapping round).
  static std::uint16_t XWord(double ax) noexcept;
  static std::uint16_t YWord(double ay) noexcept;
  static std::uint16_t ZWord(double az) noexcept;
  // trunc(level / 132 x 4095) of a level in dB(A), held to 0..65535.
  static std::uint16_t SoundWord(double level) noexcept;

  // Creates `path` through a temporary file that replaces it only when Finish succeeds,
  // and writes everything in front of the sample records.
  bool Begin(const QString& path, std::uint32_t serial, double calibDate);
  // Appends one sample record and advances the counter.
  bool AddSample(double ax, double ay, double az, double level);
  // Writes the end of the file with the recording time and closes it.
  bool Finish(const COleDateTime& time);
  // Drops the file being written; the target stays as it was.
  void Abort() { m_File.Abort(); }

  const QString& ErrorString() const noexcept { return m_File.ErrorString(); }

private:
  CFile m_File;
  int m_nCounter = 0;
};
