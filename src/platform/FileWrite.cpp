#include "platform/FileWrite.h"

#include <unistd.h>

#include <cerrno>

bool WriteAll(QFileDevice& file, const char* data, qint64 size) {
  while (size > 0) {
    const qint64 written = file.write(data, size);
    if (written <= 0) {
      // A buffered write fails when its buffer could be written only in part; the rest is
      // still buffered, and writing it again names the reason.
      FlushAll(file);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool FlushAll(QFileDevice& file) {
  if (file.flush()) return true;
  file.flush();  // what a short write left is written again: this time the system says why
  return false;
}

bool WriteAllToFd(int fd, const char* data, qint64 size, int& error) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : 0;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}
