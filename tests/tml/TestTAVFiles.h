#pragma once
// Records of the load-device files, built byte by byte for the tests. The wire format is
// written out here on purpose: parameter block with its byte sum, sensor table with the
// int16 high byte first, the digit-coded date.
#include <QByteArray>

#include <cstdint>
#include <initializer_list>

#include "TestTMLFiles.h"

namespace tavtest {

using tmltest::Bytes;
using tmltest::Record;

// A parameter block of 286 bytes: a ramp, with the character table, the flag word, the
// device serial 00 02 0A 1B 2C 3D, calibration 2023-06-15 and production 2019-02-01.
inline QByteArray ParameterBlock(std::uint32_t flags = 0, int charTable = 2) {
  QByteArray block(286, '\0');
  for (int i = 0; i < 286; ++i) block[i] = static_cast<char>(i * 3 + 1);
  block[0] = static_cast<char>(charTable);
  for (int i = 0; i < 4; ++i) block[248 + i] = static_cast<char>((flags >> (8 * i)) & 0xFF);
  block.replace(255, 6, Bytes({0x00, 0x02, 0x0A, 0x1B, 0x2C, 0x3D}));
  block.replace(261, 3, Bytes({15, 6, 23}));
  block.replace(264, 3, Bytes({1, 2, 19}));
  return block;
}

// The block followed by its 16-bit byte sum, low byte first.
inline QByteArray WithSum(const QByteArray& block) {
  std::uint16_t sum = 0;
  for (char c : block) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(c));
  return block + Bytes({sum & 0xFF, sum >> 8});
}

// Twelve 16-byte entries; every byte is its offset, then for entry e: calibration
// 2023-06-15, type code e, active on even channels, second flag as `flags` says (bit e),
// and the int16 0x0102 x (e + 1) high byte first.
inline QByteArray SensorTable(int secondFlags = 0xFFF) {
  QByteArray table(192, '\0');
  for (int i = 0; i < 192; ++i) table[i] = static_cast<char>(i);
  for (int e = 0; e < 12; ++e) {
    char* p = table.data() + 16 * e;
    p[6] = 15;
    p[7] = 6;
    p[8] = 23;
    p[10] = static_cast<char>(e);
    p[11] = e % 2 == 0 ? 1 : 0;
    p[12] = (secondFlags >> e) & 1 ? static_cast<char>(0x5A) : 0;
    const auto v = static_cast<std::uint16_t>(0x0102 * (e + 1));
    p[14] = static_cast<char>(v >> 8);
    p[15] = static_cast<char>(v & 0xFF);
  }
  return table;
}

// 2024-03-05 14:07:09 as digit bytes.
inline QByteArray DateDigits() { return Bytes({2, 4, 0, 3, 0, 5, 1, 4, 0, 7, 0, 9}); }

inline QByteArray Twelve(int start, int step) {
  QByteArray out;
  for (int i = 0; i < 12; ++i) {
    const auto v = static_cast<std::uint16_t>(start + step * i);
    out += Bytes({v & 0xFF, v >> 8});
  }
  return out;
}

inline const QByteArray kNadr("<\x00\x00\x00\x00NADR>", 10);
inline const QByteArray kEnd("<\x00\x00\x00\x00" "EndOfFile>", 15);

// The header records in the order the file classes save them.
struct Header {
  QByteArray version = Record("Version", "TAV V3.67\r\n");
  QByteArray id = Record("ID_Index", QByteArray("L\0O\0A\0D\0", 8));
  QByteArray parameters = Record("Parameters", WithSum(ParameterBlock()));
  QByteArray suspension = Record("Suspension", Bytes({1}));
  QByteArray sensors = Record("Sensordata", SensorTable());
  QByteArray dateTime = Record("DateTime", DateDigits());

  QByteArray All(const QByteArray& marker = {}) const {
    return version + marker + id + parameters + suspension + sensors + dateTime;
  }
};

inline QByteArray Comment() { return Record("Comment", QByteArray("o\0k\0", 4)); }

}  // namespace tavtest
