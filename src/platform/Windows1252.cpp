/*
 * Decoding indexes one table by byte minus 0x80, and encoding searches that table for the
 * character and turns its slot back into a byte, so an edit there changes both directions.
 */
#include "platform/Windows1252.h"

namespace {
// Characters of 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};
}  // namespace

QString DecodeWindows1252(const char* data, qsizetype size) {
  QString text;
  text.resize(size);
  QChar* out = text.data();
  for (qsizetype i = 0; i < size; ++i) {
    // Where char is signed, byte 0x80 would otherwise be negative and miss the table range.
    const auto b = static_cast<unsigned char>(data[i]);
    out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
  }
  return text;
}

QByteArray EncodeWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      bytes.append('?');  // one character outside the code page, not two
      ++i;
      continue;
    }
    // U+0080 to U+009F go to the table search instead: U+0081 is found and keeps its value, U+0080
    // becomes '?'.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      bytes.append(static_cast<char>(u));
      continue;
    }
    char mapped = '?';
    // U+2122 sits in slot 25, giving byte 0x99; a lone surrogate matches no slot and stays '?'.
    for (int i = 0; i < 32; ++i) {
      if (kHigh[i] == u) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    bytes.append(mapped);
  }
  return bytes;
}
