#include "platform/ReadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CFileSaver.h"
#include "platform/PlatformTexts.h"

int RegularFileError(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  return S_ISDIR(mode) ? EISDIR : kNotARegularFile;
}

int OpenFileForReading(const QString& path, int* error) {
  const auto fail = [error](int why) {
    if (error) *error = why;
    return -1;
  };
  const QByteArray name = QFile::encodeName(path);
  // The open does not wait, whatever the name is: a FIFO opens at once without a writer, and
  // the look at what was opened refuses it. Reads of a regular file wait for the disk as they
  // always do (O_NONBLOCK means nothing to them), so the descriptor keeps the flag.
  int fd = -1;
  do {
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A socket or a device that cannot be opened is named by what it is, not by the open's
    // error.
    const int openError = errno;
    struct stat st {};
    const int wrong = ::stat(name.constData(), &st) == 0 ? RegularFileError(st.st_mode) : 0;
    return fail(wrong != 0 ? wrong : openError);
  }
  struct stat st {};
  if (const int wrong = ::fstat(fd, &st) != 0 ? errno : RegularFileError(st.st_mode)) {
    ::close(fd);
    return fail(wrong);
  }
  if (error) *error = 0;
  return fd;
}

bool OpenFileForReading(QFile& file, QString* reason, QIODevice::OpenMode extra) {
  int error = 0;
  const int fd = OpenFileForReading(file.fileName(), &error);
  if (fd < 0) {
    if (reason) *reason = FileReadFailureReason(error);
    return false;
  }
  if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (reason) *reason = FileReadFailureReason(EIO);
    return false;
  }
  return true;
}

QString FileReadFailureReason(int error) {
  switch (error) {
    case ENOENT: return PlatformText(1672, "the file does not exist");
    default: return SaveFailureReason(error);
  }
}
