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

// Writes all `size` bytes to the open file descriptor fd, going on after an interrupted or
// partial write; false with the system's error number in `error` (0 when the system took no
// byte without saying why).
bool WriteAllToFd(int fd, const char* data, qint64 size, int& error);
