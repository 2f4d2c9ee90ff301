#include "platform/FileMove.h"

#include "platform/CFileSaver.h"
#include "platform/LinkChain.h"
#include "platform/NamesNotCarried.h"
#include "platform/PathNoCase.h"
#include "platform/PlatformTexts.h"
#include "platform/ReadableFile.h"
#include "platform/SaveTemporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>  // renameat2
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ShownMovePath(const QString& path) { return QDir::toNativeSeparators(path); }

// The failures, each naming the file and the system's reason in the UI language.
QString MoveReadFailure(const QString& path, int error) { return FileNotReadText(path, error); }
QString MoveWriteFailure(const QString& path, int error) { return FileNotWrittenText(path, SaveFailureReason(error)); }
// A rename that the folder `to` goes into refuses names that folder and why; any other names
// the file moved.
QString MoveRenameFailure(const QString& from, const QString& to, int error) {
  const QString folder = SystemFolderOf(to);
  if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
    return FileNotWrittenText(folder, SaveFailureReason(errno));
  return PlatformText(1668, "%1 could not be moved: %2").arg(ShownMovePath(from), SaveFailureReason(error));
}
QString MoveRemoveFailure(const QString& path, int error) {
  return PlatformText(1669, "%1 could not be removed: %2").arg(ShownMovePath(path), SaveFailureReason(error));
}
QString MoveNeitherFileNorFolder(const QString& path) {
  return PlatformText(1670, "%1 is neither a file nor a folder").arg(ShownMovePath(path));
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

// Renames `from` to `to` unless `to` exists; 0 or the system's error number. On file systems
// without the no-replace rename a file is hard-linked instead, which refuses an existing
// target as well.
int RenameNoReplace(const QByteArray& from, const QByteArray& to, bool isFile) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if ((err == EINVAL || err == ENOSYS) && isFile) {
    if (::link(from.constData(), to.constData()) == 0) {
      ::unlink(from.constData());
      return 0;
    }
    err = errno;
  }
  return err;
}

// The result of putting the whole copy `temporary` under its name `to`, which must not exist;
// the temporary is removed when that fails.
FILEPLACERESULT PlaceCopy(const QString& temporary, const QString& to, bool isFile) {
  const QByteArray src = QFile::encodeName(temporary);
  const QByteArray dst = QFile::encodeName(to);
  const int err = RenameNoReplace(src, dst, isFile);
  if (err != 0) {
    if (isFile)
      QFile::remove(temporary);
    else
      RemoveSaveTemporaryTree(temporary);
    return {err == EEXIST ? FILEPLACE::Exists : FILEPLACE::Failed, MoveWriteFailure(to, err)};
  }
  SyncParentFolder(dst);
  return {FILEPLACE::Done, {}};
}

// Reads the open file `in` (the file `from`) to its end and hands every piece to `put`, which
// answers an empty text or the failure's; the first failure's text, or an empty one.
template <typename PUT>
QString ReadCopySource(int in, const QString& from, PUT&& put) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return MoveReadFailure(from, errno);
    }
    const QString failure = put(buffer, got);
    if (!failure.isEmpty()) return failure;
  }
}

// Copies the bytes of the open file `in` into the open file `out`; the failure's text, or an
// empty one.
QString CopyOpenFile(int in, const QString& from, int out, const QString& to) {
  return ReadCopySource(in, from, [&](const char* data, ssize_t size) -> QString {
    for (ssize_t done = 0; done < size;) {
      const ssize_t put = ::write(out, data + done, static_cast<size_t>(size - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return MoveWriteFailure(to, errno);
      }
      done += put;
    }
    return {};
  });
}

// Gives what a move made, open as `fd`, the owner and group of its source `source` as far as
// the user may, then every mode bit of the source, also those the umask cuts from a new file.
// As `mv` does, the set-user-ID, set-group-ID and sticky bits are kept only where the owner and
// group could be: they grant to the owner and group that hold the file. 0, or the system's
// error number of the mode.
int KeepOwnerAndMode(int fd, const struct stat& source) {
  mode_t mode = source.st_mode & 07777;
  struct stat made {};
  if (::fstat(fd, &made) != 0) return errno;
  if ((made.st_uid != source.st_uid || made.st_gid != source.st_gid) && ::fchown(fd, source.st_uid, source.st_gid) != 0) {
    // The group alone, where the user belongs to it; the special bits go either way.
    if (::fchown(fd, static_cast<uid_t>(-1), source.st_gid) != 0) errno = 0;
    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID | S_ISVTX);
  }
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// Opens the regular file `from` for a copy: its descriptor and its status, or -1 with the
// failure in `error`.
int OpenCopySource(const QString& from, FILEPLACERESULT& error, struct stat* status = nullptr) {
  int openError = 0;
  const int in = OpenFileForReading(from, &openError);
  if (in < 0) {
    const bool noFile = openError == kNotARegularFile || openError == EISDIR;
    error = {FILEPLACE::Failed, noFile ? MoveNeitherFileNorFolder(from) : MoveReadFailure(from, openError)};
    return -1;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    error = {FILEPLACE::Failed, MoveReadFailure(from, errno)};
    ::close(in);
    return -1;
  }
  if (status) *status = st;
  return in;
}

// Why the existing name `to` is not copied over: a file of that name exists, or, for a link
// that leads nowhere, where it leads and what is wrong.
QString CopyTargetExists(const QString& to, const struct stat& existing) {
  struct stat named {};
  if (S_ISLNK(existing.st_mode) && ::stat(QFile::encodeName(to).constData(), &named) != 0) {
    QString end;
    const int error = FollowLinkChain(to, end);
    // A link into a folder that is missing as well names the place it names itself.
    if (error == ENOENT || error == ENOTDIR) end = QFileInfo(to).symLinkTarget();
    else if (error != 0) return MoveWriteFailure(to, error);
    return FileNotWrittenText(to, PlatformText(1600, "it is a link to %1, which does not exist").arg(ShownMovePath(end)));
  }
  return MoveWriteFailure(to, EEXIST);
}

// Copies the file `from` to the new file `to`: the bytes go to a temporary file beside `to`,
// which takes the name only once it is whole and flushed, refusing an existing name (also a
// link, whether or not it leads to a file). A copy that is killed leaves only a temporary
// that the folder scans remove. A move keeps the source's owner and mode (KeepOwnerAndMode),
// set once the bytes are written, which would take the set-user-ID bit away again; a copy is a
// new file and gets the usual mode of one (that of the umask), as a save makes it.
FILEPLACERESULT CopyBytes(const QString& from, const QString& to, bool keepMode) {
  FILEPLACERESULT failure;
  struct stat source {};
  const int in = OpenCopySource(from, failure, &source);
  if (in < 0) return failure;
  struct stat existing {};
  if (::lstat(QFile::encodeName(to).constData(), &existing) == 0) {
    ::close(in);
    return {FILEPLACE::Exists, CopyTargetExists(to, existing)};
  }
  QString temporary;
  // A move's copy is the user's alone until it has the source's mode.
  const int out = CreateSaveTemporary(to, keepMode ? 0600 : 0666, temporary);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return {FILEPLACE::Failed, MoveWriteFailure(to, err)};
  }
  QString error = CopyOpenFile(in, from, out, to);
  if (const int err = error.isEmpty() && keepMode ? KeepOwnerAndMode(out, source) : 0) error = MoveWriteFailure(to, err);
  if (error.isEmpty() && ::fsync(out) != 0) error = MoveWriteFailure(to, errno);
  if (::close(out) != 0 && error.isEmpty()) error = MoveWriteFailure(to, errno);
  ::close(in);
  if (!error.isEmpty()) {
    QFile::remove(temporary);
    return {FILEPLACE::Failed, error};
  }
  return PlaceCopy(temporary, to, true);
}

// Copies the file `from` over `to` as a save does (CFileSaver): a link is replaced, never the
// file it names; a file keeps its mode; a file the user may not write and a name that is
// neither a file nor missing are refused and stay as they were.
FILEPLACERESULT CopyBytesReplacing(const QString& from, const QString& to) {
  FILEPLACERESULT failure;
  const int in = OpenCopySource(from, failure);
  if (in < 0) return failure;
  CFileSaver saver(to);
  QString error;
  if (!saver.Open()) {
    error = FileNotWrittenText(to, saver.Reason());
  } else {
    error = ReadCopySource(in, from, [&](const char* data, ssize_t size) {
      return saver.Write(data, size) ? QString() : FileNotWrittenText(to, saver.Reason());
    });
  }
  ::close(in);
  if (error.isEmpty() && !saver.Commit()) error = FileNotWrittenText(to, saver.Reason());
  if (!error.isEmpty()) return {FILEPLACE::Failed, error};
  return {FILEPLACE::Done, {}};
}

// Makes the link `to` with the text of the link `from` (unchanged, relative or not, whether it
// leads anywhere or not) and, as far as the user may, its owner; the failure's text, or an
// empty one.
QString CopyLink(const QString& from, const struct stat& link, const QString& to) {
  QByteArray text(PATH_MAX, Qt::Uninitialized);
  const ssize_t size = ::readlink(QFile::encodeName(from).constData(), text.data(), static_cast<size_t>(text.size()));
  if (size < 0 || size >= text.size()) return MoveReadFailure(from, size < 0 ? errno : ENAMETOOLONG);
  text.truncate(size);
  const QByteArray target = QFile::encodeName(to);
  if (::symlink(text.constData(), target.constData()) != 0) return MoveWriteFailure(to, errno);
  if (::lchown(target.constData(), link.st_uid, link.st_gid) != 0) errno = 0;  // a link's owner is kept where it can be
  return {};
}

// Copies the content of the folder tree `from` into the existing folder `to` (made for the
// copy), which then takes the owner and mode of `source` (KeepOwnerAndMode), after its content,
// so that a read-only folder is filled first: every file copied with its owner and mode and
// flushed, every link made anew with its text, every folder flushed. Anything else (a pipe, a
// socket, a device) is refused, and nothing is followed out of the tree.
FILEPLACERESULT CopyFolderContent(const QString& from, const QString& to, const struct stat& source) {
  // A file the listing below would pass over refuses the copy: a move would leave it behind.
  if (const QByteArrayList notCarried = NamesNotCarried(from); !notCarried.isEmpty()) {
    return {FILEPLACE::Failed, PlatformText(1668, "%1 could not be moved: %2")
                                   .arg(ShownMovePath(ShownNotCarriedPath(from, notCarried.front())),
                                        PlatformText(1735, "its name is not valid UTF-8 (please rename it)"))};
  }
  const QFileInfoList entries =
      QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString target = to + QLatin1Char('/') + entry.fileName();
    const QByteArray path = QFile::encodeName(entry.filePath());
    struct stat es {};
    FILEPLACERESULT result{FILEPLACE::Done, {}};
    if (::lstat(path.constData(), &es) != 0) {
      result = {FILEPLACE::Failed, MoveReadFailure(entry.filePath(), errno)};
    } else if (S_ISDIR(es.st_mode)) {
      if (::mkdir(QFile::encodeName(target).constData(), 0700) != 0)
        result = {FILEPLACE::Failed, MoveWriteFailure(target, errno)};
      else
        result = CopyFolderContent(entry.filePath(), target, es);
    } else if (S_ISREG(es.st_mode)) {
      result = CopyBytes(entry.filePath(), target, true);
    } else if (S_ISLNK(es.st_mode)) {
      if (const QString failure = CopyLink(entry.filePath(), es, target); !failure.isEmpty())
        result = {FILEPLACE::Failed, failure};
    } else {
      result = {FILEPLACE::Failed, MoveNeitherFileNorFolder(entry.filePath())};
    }
    // An existing name inside the new folder cannot be: whatever failed, the copy failed.
    if (!result.ok()) return {FILEPLACE::Failed, result.error};
  }
  const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int err = fd < 0 ? errno : KeepOwnerAndMode(fd, source);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (fd >= 0) ::close(fd);
  if (err != 0) return {FILEPLACE::Failed, MoveWriteFailure(to, err)};
  return {FILEPLACE::Done, {}};
}

// Copies the folder tree `from` to the new folder `to`: into a temporary folder beside `to`
// that takes the name, refusing an existing one, only once the whole tree is flushed.
FILEPLACERESULT CopyFolderTree(const QString& from, const QString& to) {
  struct stat st {};
  if (::lstat(QFile::encodeName(from).constData(), &st) != 0) return {FILEPLACE::Failed, MoveReadFailure(from, errno)};
  struct stat existing {};
  if (::lstat(QFile::encodeName(to).constData(), &existing) == 0) return {FILEPLACE::Exists, MoveWriteFailure(to, EEXIST)};
  QString temporary;
  const int fd = CreateSaveTemporaryFolder(to, 0700, temporary);
  if (fd < 0) return {FILEPLACE::Failed, MoveWriteFailure(to, errno)};
  const FILEPLACERESULT copied = CopyFolderContent(from, temporary, st);
  ::close(fd);
  if (!copied.ok()) {
    RemoveSaveTemporaryTree(temporary);
    return copied;
  }
  return PlaceCopy(temporary, to, false);
}

// Moves the folder `from` to the new folder `to` across file systems: the whole tree is
// copied and flushed first; then the source is renamed aside in one step (so that it is
// either whole or gone) and removed. When it cannot be taken away, the copy is removed again.
FILEPLACERESULT MoveFolderByCopy(const QString& from, const QString& to) {
  FILEPLACERESULT copied = CopyFolderTree(from, to);
  if (!copied.ok()) return copied;
  QString aside;
  if (const int err = RenameToSaveTemporary(from, aside)) {
    RemoveSaveTemporaryTree(to);
    return {FILEPLACE::Failed, MoveRemoveFailure(from, err)};
  }
  // The data is safe at the target; a remainder that cannot be removed stays under the
  // temporary name, is no longer taken for the source and goes with the next clean-up.
  RemoveSaveTemporaryTree(aside);
  SyncParentFolder(QFile::encodeName(from));
  return {FILEPLACE::Done, {}};
}

}  // namespace

FILEPLACERESULT CopyFileNoReplace(const QString& from, const QString& to) { return CopyBytes(from, to, false); }

FILEPLACERESULT CopyFileReplacing(const QString& from, const QString& to) { return CopyBytesReplacing(from, to); }

FILEPLACERESULT MoveFileNoReplace(const QString& from, const QString& to, bool forceCopy) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  struct stat st {};
  if (::lstat(src.constData(), &st) != 0) return {FILEPLACE::Failed, MoveReadFailure(from, errno)};
  int err = EXDEV;
  if (!forceCopy) {
    err = RenameNoReplace(src, dst, S_ISREG(st.st_mode));
    if (err == 0) {
      SyncParentFolder(dst);
      return {FILEPLACE::Done, {}};
    }
  }
  if (err == EEXIST) return {FILEPLACE::Exists, MoveWriteFailure(to, err)};
  if (err != EXDEV) return {FILEPLACE::Failed, MoveRenameFailure(from, to, err)};
  if (S_ISDIR(st.st_mode)) return MoveFolderByCopy(from, to);
  if (S_ISLNK(st.st_mode)) {
    // The link itself moves, as a rename moves it: made anew with its text, which refuses an
    // existing name, then the source goes.
    struct stat existing {};
    if (::lstat(dst.constData(), &existing) == 0) return {FILEPLACE::Exists, MoveWriteFailure(to, EEXIST)};
    if (const QString failure = CopyLink(from, st, to); !failure.isEmpty()) return {FILEPLACE::Failed, failure};
    SyncParentFolder(dst);
  } else if (!S_ISREG(st.st_mode)) {
    return {FILEPLACE::Failed, MoveNeitherFileNorFolder(from)};
  } else if (FILEPLACERESULT copied = CopyBytes(from, to, true); !copied.ok()) {
    return copied;
  }
  if (::unlink(src.constData()) != 0) {
    const int unlinkErr = errno;
    ::unlink(dst.constData());
    return {FILEPLACE::Failed, MoveRemoveFailure(from, unlinkErr)};
  }
  SyncParentFolder(src);
  return {FILEPLACE::Done, {}};
}

QString FileNotReadText(const QString& path, int error) {
  return PlatformText(1667, "%1 could not be read: %2").arg(ShownMovePath(path), FileReadFailureReason(error));
}

QString FileReadRefusal(const QString& path) {
  int openError = 0;
  const int fd = OpenFileForReading(path, &openError);
  if (fd < 0) return FileNotReadText(path, openError);
  char first = 0;
  ssize_t got = -1;
  do {
    got = ::pread(fd, &first, 1, 0);
  } while (got < 0 && errno == EINTR);
  const int error = errno;
  ::close(fd);
  return got < 0 ? FileNotReadText(path, error) : QString();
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
  return {FILEPLACE::Failed, PlatformText(1671, "no free file number is left in %1").arg(ShownMovePath(folder))};
}
