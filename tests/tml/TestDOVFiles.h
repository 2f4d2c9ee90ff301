#pragma once
// Raw bytes of the inspection-system test file's records and of the escalator files, for
// the tests. Offsets and encodings are written out here on purpose.
#include <QByteArray>
#include <QString>

#include <cstdint>

#include "TestTMLFiles.h"

namespace dovtest {

inline QByteArray Utf16(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

// "DateTime" of the device files: one digit value per byte, YY MM DD hh mm ss.
inline QByteArray Digits(const char* twelve) {
  QByteArray out;
  for (int i = 0; i < 12; ++i) out.append(static_cast<char>(twelve[i] - '0'));
  return out;
}

// A 1556-byte parameter record: every byte a ramp value except the fields set here, then
// the complemented 16-bit sum of bytes 0..1553, little-endian.
struct ParamSpec {
  std::uint8_t charSet = 0;
  std::uint8_t unitSystem = 1;
  std::uint8_t standard = 2;
  std::int32_t options = 0;
  std::uint8_t serial[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  std::uint8_t calib[3] = {15, 6, 23};  // day, month, year - 2000
  std::uint8_t prod[3] = {1, 2, 21};
};

inline void PutChecksum(QByteArray& record) {
  std::uint16_t sum = 0;
  for (int i = 0; i < 1554; ++i) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(record[i]));
  const auto check = static_cast<std::uint16_t>(~sum);
  record[1554] = static_cast<char>(check & 0xFF);
  record[1555] = static_cast<char>(check >> 8);
}

inline QByteArray ParamRecord(const ParamSpec& spec = {}) {
  QByteArray r(1556, '\0');
  for (int i = 0; i < 1554; ++i) r[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  r[0] = static_cast<char>(spec.charSet);
  r[222] = static_cast<char>(spec.unitSystem);
  r[223] = static_cast<char>(spec.standard);
  for (int i = 0; i < 4; ++i) r[224 + i] = static_cast<char>((spec.options >> (8 * i)) & 0xFF);
  for (int i = 0; i < 6; ++i) r[231 + i] = static_cast<char>(spec.serial[i]);
  for (int i = 0; i < 3; ++i) r[237 + i] = static_cast<char>(spec.calib[i]);
  for (int i = 0; i < 3; ++i) r[240 + i] = static_cast<char>(spec.prod[i]);
  PutChecksum(r);
  return r;
}

// A 72-byte project record: number 0x12345678, the two coded names (0xFF padded), the
// rest a ramp.
inline QByteArray ProjectRecord(const QByteArray& nameCodes = QByteArray(), const QByteArray& serialCodes = QByteArray()) {
  QByteArray r(72, '\0');
  for (int i = 36; i < 72; ++i) r[i] = static_cast<char>(i);
  r[0] = 0x78;
  r[1] = 0x56;
  r[2] = 0x34;
  r[3] = 0x12;
  for (int i = 0; i < 16; ++i) {
    r[4 + i] = i < nameCodes.size() ? nameCodes[i] : '\xFF';
    r[20 + i] = i < serialCodes.size() ? serialCodes[i] : '\xFF';
  }
  return r;
}

// A test entry: kind, int32 start, int32 end.
inline QByteArray TestEntry(std::uint8_t kind, std::int32_t start, std::int32_t end) {
  QByteArray e(9, '\0');
  e[0] = static_cast<char>(kind);
  for (int i = 0; i < 4; ++i) {
    e[1 + i] = static_cast<char>((start >> (8 * i)) & 0xFF);
    e[5 + i] = static_cast<char>((end >> (8 * i)) & 0xFF);
  }
  return e;
}

inline const QByteArray kDOVVersion122 = tmltest::Record("Version", "DOV V1.22\r\n");

}  // namespace dovtest
