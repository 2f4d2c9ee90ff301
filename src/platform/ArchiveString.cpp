/*
 * Writes and parses length-prefixed UTF-16 strings in a fixed byte order, whatever the machine's
 * own. The writer picks one of three length forms by size; the reader widens the length step by
 * step, following the escape values, and commits its outputs only at the end.
 */
#include "platform/ArchiveString.h"

#include <QtEndian>

namespace {
void AppendLittleEndian16(QByteArray& out, quint16 v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

// The little-endian number of `bytes` bytes at `pos`; false when they are not all there.
bool ReadArchiveLength(const QByteArray& in, qsizetype& pos, int bytes, quint64& value) {
  if (in.size() - pos < bytes) return false;
  value = 0;
  // Runs from the highest byte down: 2C 01 gives 0x01, then 0x012C, which is 300.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<quint8>(in[pos + i]);
  pos += bytes;
  return true;
}
}  // namespace

void AppendArchiveString(QByteArray& out, const QString& text) {
  out.append("\xFF\xFE\xFF", 3);
  const auto n = static_cast<quint64>(text.size());
  if (n < 0xFF) {
    out.append(static_cast<char>(n));
  } else if (n < 0xFFFE) {
    // A length of 300 is written as FF 2C 01; 255 itself already needs this form, because FF in
    // the single byte is the escape.
    out.append('\xFF');
    AppendLittleEndian16(out, static_cast<quint16>(n));
  } else {
    out.append("\xFF\xFF\xFF", 3);
    quint32 n32 = qToLittleEndian(static_cast<quint32>(n));
    out.append(reinterpret_cast<const char*>(&n32), 4);
  }
  for (const QChar c : text) AppendLittleEndian16(out, c.unicode());
}

bool ReadArchiveString(const QByteArray& in, qsizetype& pos, QString& text) {
  qsizetype p = pos;
  if (p < 0 || in.size() - p < 4 || in.mid(p, 3) != QByteArray("\xFF\xFE\xFF", 3)) return false;
  p += 3;
  quint64 n = 0;
  if (!ReadArchiveLength(in, p, 1, n)) return false;
  if (n == 0xFF) {
    if (!ReadArchiveLength(in, p, 2, n)) return false;
    if (n == 0xFFFF && !ReadArchiveLength(in, p, 4, n)) return false;
  }
  // The length comes from the file: checked against the bytes that are really there.
  if (static_cast<quint64>(in.size() - p) / 2 < n) return false;
  QString result(static_cast<qsizetype>(n), Qt::Uninitialized);
  for (qsizetype i = 0; i < result.size(); ++i)
    result[i] = QChar(static_cast<char16_t>(static_cast<quint8>(in[p + 2 * i]) | (static_cast<quint8>(in[p + 2 * i + 1]) << 8)));
  pos = p + 2 * static_cast<qsizetype>(n);
  text = result;
  return true;
}
