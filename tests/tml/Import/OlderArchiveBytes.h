#pragma once
// Builders of the older inspection program's archive bytes for the tests, written out
// from the format with zlib directly (not through the archive classes).
#include <QByteArray>

#include <zlib.h>

#include <bit>
#include <cstdint>
#include <string_view>

namespace olderarchive {

inline void AppendU32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline QByteArray Deflate(const QByteArray& content) {
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  QByteArray body(static_cast<qsizetype>(size), '\0');
  compress(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(content.constData()),
           static_cast<uLong>(content.size()));
  body.truncate(static_cast<qsizetype>(size));
  return body;
}

inline std::uint32_t Adler(const QByteArray& bytes) {
  return static_cast<std::uint32_t>(
      adler32(1L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

// "akz", mode, uint32 stated length, uint32 checksum, body.
inline QByteArray Akz(std::uint8_t mode, std::uint32_t stated, std::uint32_t adler, const QByteArray& body) {
  QByteArray out("akz");
  out.append(static_cast<char>(mode));
  AppendU32(out, stated);
  AppendU32(out, adler);
  return out + body;
}

// A mode-1 archive of `content` with the right length and checksum.
inline QByteArray Akz(const QByteArray& content) {
  const QByteArray body = Deflate(content);
  return Akz(1, static_cast<std::uint32_t>(content.size()), Adler(body), body);
}

// Framework texts and counts.
inline QByteArray Text(std::string_view s) {
  QByteArray out;
  out.append(static_cast<char>(s.size()));
  out.append(s.data(), static_cast<qsizetype>(s.size()));
  return out;
}
inline QByteArray F32(float v) {
  QByteArray out;
  AppendU32(out, std::bit_cast<std::uint32_t>(v));
  return out;
}
inline QByteArray I32(std::int32_t v) {
  QByteArray out;
  AppendU32(out, static_cast<std::uint32_t>(v));
  return out;
}
inline QByteArray Count16(std::uint16_t n) {
  QByteArray out;
  out.append(static_cast<char>(n & 0xFF));
  out.append(static_cast<char>(n >> 8));
  return out;
}

}  // namespace olderarchive
