#pragma once
// Text as the bytes of UTF-16LE without byte-order mark, as the project data file holds it.
#include <QByteArray>
#include <QString>

inline QByteArray Utf16LE(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}
