/*
 * Streams a ride recording into a fixed binary layout: Begin writes the header, AddSample one
 * record per call, and Finish the time stamp before closing. They must run in that order, since
 * they share the open file and the record counter. The static word functions scale physical values
 * to the counts that AddSample stores.
 */
#include "tml/CDldWriter.h"

#include <bit>
#include <cmath>

#include "platform/Endian.h"

namespace {

constexpr double kGravity = 9.80665;

// trunc(value), held to the range of a 16-bit word; NaN gives 0.
std::uint16_t ClampWord(double value) noexcept {
  // The negated test also catches NaN, which fails every comparison. Both range checks must
  // precede the cast, because converting an out-of-range double is undefined.
  if (!(value > 0.0)) return 0;
  if (value >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(value);
}

// The pointer is taken by reference, so successive calls lay fields end to end.
void PutU16(std::uint8_t*& p, std::uint16_t v) {
  endian::StoreU16LE(p, v);
  p += 2;
}

void PutU32(std::uint8_t*& p, std::uint32_t v) {
  endian::StoreU32LE(p, v);
  p += 4;
}

void PutF32(std::uint8_t*& p, float v) { PutU32(p, std::bit_cast<std::uint32_t>(v)); }

}  // namespace

std::uint32_t CDldWriter::SerialNumber(const QString& text) noexcept {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i].unicode() - '0');
    // A number too large for 64 bits reads as the largest value, as the C library does.
    if (value > (UINT64_MAX - digit) / 10) {
      value = UINT64_MAX;
      // Further digits keep the value at the maximum, so the result is 4294967295.
      continue;
    }
    value = value * 10 + digit;
  }
  return static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
}

// 0 gives 32768 and 9.80665 gives 49152; 19.6133 would give 65536 and is held at 65535.
std::uint16_t CDldWriter::XWord(double ax) noexcept { return ClampWord(std::trunc(ax * 0.5 / kGravity * 32768.0 + 32768.0)); }

std::uint16_t CDldWriter::YWord(double ay) noexcept {
  return ClampWord(std::trunc(ay * 0.5 / kGravity * (-32768.0) + 32768.0));
}

// The two minus signs cancel, so the word rises with az: -9.80665 gives 0, 0 gives 16384 and
// 9.80665 gives 32768.
std::uint16_t CDldWriter::ZWord(double az) noexcept {
  return ClampWord(std::trunc(-az * 0.5 / kGravity * (-32768.0) + 16384.0));
}

// 66 gives 2047 and 132 gives 4095; higher levels go past 4095, as only the word range limits
// them.
std::uint16_t CDldWriter::SoundWord(double level) noexcept { return ClampWord(std::trunc(level / 132.0 * 4095.0)); }

bool CDldWriter::Begin(const QString& path, std::uint32_t serial, double calibDate) {
  m_nCounter = 0;
  if (!m_File.OpenCreate(path)) return false;
  std::uint8_t head[6 + 1 + kHeaderBlockSize + 1] = {'Q', 'W', '7', '.', '1', '5', 'D'};
  std::uint8_t* p = head + 7;
  PutU32(p, serial);
  PutU32(p, 0);
  endian::StoreU64LE(p, std::bit_cast<std::uint64_t>(calibDate));
  p += 8;
  const float channels[4][2] = {{32768.0f, 32768.0f}, {32768.0f, -32768.0f}, {16384.0f, -32768.0f}, {32768.0f, -8192.0f}};
  for (const auto& channel : channels) {
    PutF32(p, channel[0]);
    PutF32(p, channel[1]);
  }
  PutF32(p, 0.0f);
  PutF32(p, 1.0f);
  // Indices 0, 4 and 8 are the diagonal of the 3 x 3 matrix.
  for (int i = 0; i < 9; ++i) PutF32(p, i % 4 == 0 ? 1.0f : 0.0f);
  // 36 reserved bytes stay 0.
  head[sizeof(head) - 1] = '\r';
  if (!m_File.Write(head, sizeof(head))) {
    m_File.Abort();
    return false;
  }
  return true;
}

bool CDldWriter::AddSample(double ax, double ay, double az, double level) {
  std::uint8_t record[kRecordSize] = {'N', static_cast<std::uint8_t>(m_nCounter)};
  std::uint8_t* p = record + 2;
  PutU16(p, XWord(ax));
  PutU16(p, YWord(ay));
  PutU16(p, ZWord(az));
  PutU16(p, 32768);
  PutU16(p, 32768);
  PutU16(p, 0);
  PutU16(p, SoundWord(level));
  record[16] = '\r';
  m_nCounter = (m_nCounter + 1) % kCounterWrap;
  // A failed write is only reported; unlike Begin and Finish, this does not call Abort.
  return m_File.Write(record, sizeof(record));
}

bool CDldWriter::Finish(const COleDateTime& time) {
  std::uint8_t tail[9] = {};
  // An invalid time gives what its fields answer, as the terminal import has always seen.
  tail[4] = static_cast<std::uint8_t>(time.GetHour());
  tail[5] = static_cast<std::uint8_t>(time.GetMinute());
  tail[6] = static_cast<std::uint8_t>(time.GetDay());
  tail[7] = static_cast<std::uint8_t>(time.GetMonth());
  // One byte holds the year, so 2024 is stored as 24.
  tail[8] = static_cast<std::uint8_t>(time.GetYear() - 2000);
  if (!m_File.Write(tail, sizeof(tail))) {
    m_File.Abort();
    return false;
  }
  return m_File.Close();
}
