#include "platform/FileMove.h"
#include "platform/PathNoCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(const char* what, const QString& path, int err) {
  return QStringLiteral("%1 \"%2\": %3")
      .arg(QString::fromLatin1(what), path, QString::fromLocal8Bit(std::strerror(err)));
}

// Flushes the folder that holds `path`, so a new or removed entry survives a power loss.
void SyncParentFolder(const QByteArray& path) {
  const int slash = path.lastIndexOf('/');
  const QByteArray folder = slash > 0 ? path.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

FILEPLACERESULT CopyBytes(const QString& from, const QString& to) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {FILEPLACE::Failed, ErrnoText("cannot open", from, errno)};
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return {FILEPLACE::Failed, QStringLiteral("\"%1\" is not a file").arg(from)};
  }
  const int out = ::open(dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    if (err == EEXIST) return {FILEPLACE::Exists, ErrnoText("cannot create", to, err)};
    return {FILEPLACE::Failed, ErrnoText("cannot create", to, err)};
  }
  QString error;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText("cannot read", from, errno);
      break;
    }
    ssize_t done = 0;
    while (done < got) {
      const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        error = ErrnoText("cannot write", to, errno);
        break;
      }
      done += put;
    }
    if (!error.isEmpty()) break;
  }
  if (error.isEmpty() && ::fsync(out) != 0) error = ErrnoText("cannot flush", to, errno);
  if (::close(out) != 0 && error.isEmpty()) error = ErrnoText("cannot close", to, errno);
  ::close(in);
  if (!error.isEmpty()) {
    ::unlink(dst.constData());
    return {FILEPLACE::Failed, error};
  }
  SyncParentFolder(dst);
  return {FILEPLACE::Done, {}};
}

// Copies the folder tree `from` into the new folder `to`, made exclusively: every file copied
// and flushed, every folder flushed. Links and special files are refused, so the copy never
// reaches outside the tree. A copy that fails removes what it made at `to`.
FILEPLACERESULT CopyFolderTree(const QString& from, const QString& to) {
  const QByteArray dst = QFile::encodeName(to);
  struct stat st {};
  if (::lstat(QFile::encodeName(from).constData(), &st) != 0) return {FILEPLACE::Failed, ErrnoText("cannot find", from, errno)};
  if (::mkdir(dst.constData(), (st.st_mode & 0777) | 0700) != 0) {
    const int err = errno;
    return {err == EEXIST ? FILEPLACE::Exists : FILEPLACE::Failed, ErrnoText("cannot create", to, err)};
  }
  FILEPLACERESULT result{FILEPLACE::Done, {}};
  const QFileInfoList entries =
      QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString target = to + QLatin1Char('/') + entry.fileName();
    struct stat es {};
    if (::lstat(QFile::encodeName(entry.filePath()).constData(), &es) != 0) {
      result = {FILEPLACE::Failed, ErrnoText("cannot find", entry.filePath(), errno)};
    } else if (S_ISDIR(es.st_mode)) {
      result = CopyFolderTree(entry.filePath(), target);
    } else if (S_ISREG(es.st_mode)) {
      result = CopyBytes(entry.filePath(), target);
    } else {
      result = {FILEPLACE::Failed, QStringLiteral("\"%1\" is neither a file nor a folder").arg(entry.filePath())};
    }
    if (!result.ok()) break;
  }
  if (result.ok()) {
    const int fd = ::open(dst.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) result = {FILEPLACE::Failed, ErrnoText("cannot flush", to, errno)};
    if (fd >= 0) ::close(fd);
  }
  if (!result.ok()) {
    // An existing name inside the new folder cannot be: whatever failed, the move failed.
    result.status = FILEPLACE::Failed;
    QDir(to).removeRecursively();
    return result;
  }
  SyncParentFolder(dst);
  return result;
}

// Moves the folder `from` to the new folder `to` across file systems: the whole tree is
// copied and flushed first; then the source is renamed aside in one step (so that it is
// either whole or gone) and removed. When it cannot be taken away, the copy is removed again.
FILEPLACERESULT MoveFolderByCopy(const QString& from, const QString& to) {
  FILEPLACERESULT copied = CopyFolderTree(from, to);
  if (!copied.ok()) return copied;
  const QByteArray src = QFile::encodeName(from);
  QByteArray aside;
  int err = EEXIST;
  for (int n = 0; n < 1000 && err == EEXIST; ++n) {
    aside = src + ".moved~" + QByteArray::number(n);
    err = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
  }
  if (err != 0) {
    QDir(to).removeRecursively();
    return {FILEPLACE::Failed, ErrnoText("cannot remove", from, err)};
  }
  // The data is safe at the target; a remainder that cannot be removed stays under the
  // aside name and is no longer taken for the source.
  QDir(QFile::decodeName(aside)).removeRecursively();
  SyncParentFolder(src);
  return {FILEPLACE::Done, {}};
}

}  // namespace

FILEPLACERESULT CopyFileNoReplace(const QString& from, const QString& to) { return CopyBytes(from, to); }

FILEPLACERESULT MoveFileNoReplace(const QString& from, const QString& to, bool forceCopy) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  struct stat st {};
  if (::lstat(src.constData(), &st) != 0) return {FILEPLACE::Failed, ErrnoText("cannot find", from, errno)};
  int err = EXDEV;
  if (!forceCopy) {
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) {
      SyncParentFolder(dst);
      return {FILEPLACE::Done, {}};
    }
    err = errno;
    // File systems without the no-replace rename: a hard link also refuses an existing target.
    if ((err == EINVAL || err == ENOSYS) && S_ISREG(st.st_mode)) {
      if (::link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        SyncParentFolder(dst);
        return {FILEPLACE::Done, {}};
      }
      err = errno;
    }
  }
  if (err == EEXIST) return {FILEPLACE::Exists, ErrnoText("cannot move onto", to, err)};
  if (err != EXDEV) return {FILEPLACE::Failed, ErrnoText("cannot move", from, err)};
  if (S_ISDIR(st.st_mode)) return MoveFolderByCopy(from, to);
  if (!S_ISREG(st.st_mode)) {
    return {FILEPLACE::Failed, QStringLiteral("\"%1\" cannot be moved to another file system").arg(from)};
  }
  FILEPLACERESULT copied = CopyBytes(from, to);
  if (!copied.ok()) return copied;
  if (::unlink(src.constData()) != 0) {
    const int unlinkErr = errno;
    ::unlink(dst.constData());
    return {FILEPLACE::Failed, ErrnoText("cannot remove", from, unlinkErr)};
  }
  SyncParentFolder(src);
  return {FILEPLACE::Done, {}};
}

QString NumberedPath(const QString& path, int counter) {
  if (counter <= 0) return path;
  const QString suffix = QStringLiteral("_%1").arg(counter, 2, 10, QLatin1Char('0'));
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot > slash + 1) return path.left(dot) + suffix + path.mid(dot);
  return path + suffix;
}

FILEPLACERESULT MoveToFirstFreeTMLNumber(const QString& from, const QString& folder, QString& placed) {
  // A folder holding this many recordings ends the search for a free name.
  constexpr std::uint32_t kFirstFreeMaxNumber = 0x10000;
  placed.clear();
  for (std::uint32_t number = 0; number < kFirstFreeMaxNumber; ++number) {
    const QString name = QStringLiteral("%1.TML").arg(number, 8, 16, QLatin1Char('0')).toUpper();
    const QString target = QDir(folder).filePath(name);
    if (QFileInfo::exists(FindPathNoCase(target))) continue;
    FILEPLACERESULT moved = MoveFileNoReplace(from, target);
    if (moved.ok()) placed = target;
    if (moved.status != FILEPLACE::Exists) return moved;
  }
  return {FILEPLACE::Failed, QStringLiteral("no free file number in %1").arg(folder)};
}
