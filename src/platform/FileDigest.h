#pragma once
// A digest of what a file or a folder holds, to prove that a copy was written and reads back
// whole before its source is given up.
#include <QByteArray>
#include <QString>

// SHA-256 over the file's bytes; for a folder over the relative names, sizes and bytes of
// every file below it in name order. Empty when anything cannot be read.
QByteArray ContentDigest(const QString& path);
