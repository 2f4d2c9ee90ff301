/*
 * Builds a recording file in memory from the struct's fields. Bytes turns each field into the data
 * of a record and has Record frame it, so lengths follow from the data.
 */
#include "sim/CSimVR3Recording.h"

namespace {
void AppendU16(QByteArray& out, uint16_t value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}
}  // namespace

QByteArray CSimVR3Recording::Record(const QByteArray& tag, const QByteArray& data) {
  QByteArray record("<");
  const auto n = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) record.append(static_cast<char>(n >> (8 * i)));
  return record + tag + ">" + data;
}

QByteArray CSimVR3Recording::Bytes() const {
  QByteArray parameters(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
  uint16_t sum = 0;
  // The sum wraps at 65536.
  for (const uint8_t byte : block) sum = static_cast<uint16_t>(sum + byte);
  AppendU16(parameters, sum);

  QByteArray digits;
  // Each digit is stored as its value, not as text: '2' becomes the byte 2.
  for (const char* c = dateTime; *c != '\0'; ++c) digits.append(static_cast<char>(*c - '0'));

  QByteArray data;
  for (int i = 0; i < samples; ++i) {
    QByteArray record(1, 'S');
    for (int b = 0; b < 4; ++b) record.append(static_cast<char>((static_cast<uint32_t>(i) >> (8 * b)) & 0xFF));
    for (int c = 0; c < 3; ++c) AppendU16(record, static_cast<uint16_t>(32768 + 100 * c + i));
    for (int f = 0; f < 6; ++f) AppendU16(record, static_cast<uint16_t>(32768 + 6 * i + f));
    record.append('\x13');
    data += record;
  }

  QByteArray file = Record("Version", version) + Record("Parameters", parameters) + Record("DateTime", digits);
  if (!id.isEmpty()) {
    QByteArray wide;
    // The id is padded or cut to 16 characters, so this record holds 32 bytes.
    const QString padded = id.leftJustified(16, QLatin1Char(' '), true);
    for (const QChar c : padded) AppendU16(wide, c.unicode());
    file += Record("ID_Index", wide);
  }
  // The length 15 is given because the zero bytes would otherwise end the string; the literal is
  // split so that 'E' is not read as a hex digit.
  return file + Record("Measurement", data) + QByteArray("<\x00\x00\x00\x00" "EndOfFile>", 15);
}
