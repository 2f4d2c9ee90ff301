#pragma once
// Writing to a file so that a failure comes with the system's reason. When the disk fills in
// the middle of a write, the system takes part of the bytes and the file device reports a
// short write without any reason ("Unknown error"); writing the rest once more fails with it
// ("No space left on device"), which is then the device's errorString().
#include <QFileDevice>

// Writes all `size` bytes; false, with the reason in file.errorString(), when they do not go.
bool WriteAll(QFileDevice& file, const char* data, qint64 size);

// Flushes the buffered bytes; false, with the reason in file.errorString(), when they do not go.
bool FlushAll(QFileDevice& file);
