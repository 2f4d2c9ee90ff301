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
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) return fail(errno);
  if (const int wrong = RegularFileError(st.st_mode)) return fail(wrong);
  int fd = -1;
  do {
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  // What was opened is what counts: the name may have been given to another file meanwhile.
  int wrong = ::fstat(fd, &st) != 0 ? errno : RegularFileError(st.st_mode);
  if (wrong == 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) wrong = errno;
  }
  if (wrong != 0) {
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
