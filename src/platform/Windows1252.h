#pragma once
// The 8-bit code page of the texts that devices and older files store (Windows-1252).
#include <QByteArray>
#include <QString>

// Converts `size` bytes of Windows-1252 text; bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control of the same value.
QString DecodeWindows1252(const char* data, qsizetype size);
inline QString DecodeWindows1252(const QByteArray& bytes) { return DecodeWindows1252(bytes.constData(), bytes.size()); }

// Converts text to Windows-1252; a character the code page does not hold becomes '?'.
QByteArray EncodeWindows1252(const QString& text);
