#pragma once
// One string in the classic archive form of a serialised object: the tag bytes FF FE FF,
// the length in UTF-16 code units (one byte below 0xFF; else FF and 16 bits little-endian
// below 0xFFFE; else FF FF FF and 32 bits little-endian), then the code units little-endian,
// no terminator.
#include <QByteArray>
#include <QString>

// Appends `text` to `out`.
void AppendArchiveString(QByteArray& out, const QString& text);

// Reads one string from `in` at `pos` and moves `pos` past it. False, with `pos` and `text`
// unchanged, when the tag is missing or the length reaches beyond the bytes there are.
bool ReadArchiveString(const QByteArray& in, qsizetype& pos, QString& text);
