#include "platform/SaveTemporary.h"

#include "platform/LinkChain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstring>
#include <ctime>

namespace {
// Tries before giving up on finding a free name (each try has 2^32 names to pick from).
constexpr int kTemporaryCreateAttempts = 64;
// 21 bytes whatever the target's name, far below any file system's name limit.
const QLatin1String kTemporaryPrefix(".quillon-");
const QLatin1String kTemporarySuffix(".tmp");

// Taken when the program is loaded: a temporary changed before it cannot belong to a save of
// this process.
const qint64 kProcessStart = static_cast<qint64>(std::time(nullptr));

// The folder as the system reads it: ".." is resolved by the system, not folded as text.
QString TemporaryFolderOf(const QString& target) { return SystemFolderOf(target); }

// A temporary name in the folder of `target` (not yet taken, most likely).
QByteArray CandidateBeside(const QString& target) {
  return QFile::encodeName(TemporaryFolderOf(target) + QLatin1Char('/') + kTemporaryPrefix +
                           QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')) +
                           kTemporarySuffix);
}

// Removes the leftover temporary at `path` when nobody holds it and it is older than `before`.
bool RemoveIfLeftover(const QString& path, qint64 before) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  if (::fstat(fd, &st) == 0 && static_cast<qint64>(st.st_ctim.tv_sec) < before && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    removed = S_ISDIR(st.st_mode) ? RemoveSaveTemporaryTree(path) : ::unlink(name.constData()) == 0;
  }
  ::close(fd);
  return removed;
}
// Removes the entry `name` of the open folder `parent`; a folder with everything in it, made
// writable for its owner first (a failure there shows as the failure of what it holds).
bool RemoveTreeEntry(int parent, const char* name) {
  struct stat st {};
  if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
  if ((st.st_mode & S_IRWXU) != S_IRWXU && ::fchmodat(parent, name, (st.st_mode & 07777) | S_IRWXU, 0) != 0) errno = 0;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return false;
  }
  bool emptied = true;
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    emptied = RemoveTreeEntry(::dirfd(folder), entry->d_name) && emptied;
  }
  ::closedir(folder);
  return emptied && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}
}  // namespace

bool RemoveSaveTemporaryTree(const QString& path) {
  return RemoveTreeEntry(AT_FDCWD, QFile::encodeName(path).constData());
}

namespace {
// Makes a temporary beside `target` through `make` (a descriptor for a new name, -1 with errno
// EEXIST for a taken one) under the first free name, and locks it.
template <typename MAKE>
int MakeSaveTemporary(const QString& target, QString& path, MAKE make) {
  for (int attempt = 0; attempt < kTemporaryCreateAttempts; ++attempt) {
    const QByteArray candidate = CandidateBeside(target);
    const int fd = make(candidate);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // A file system without locks still saves; only the clean-up cannot tell it is in use,
    // and that one goes by the age of the file as well.
    ::flock(fd, LOCK_EX | LOCK_NB);
    path = QFile::decodeName(candidate);
    return fd;
  }
  errno = EEXIST;
  return -1;
}
}  // namespace

int CreateSaveTemporary(const QString& target, mode_t mode, QString& path) {
  return MakeSaveTemporary(target, path, [mode](const QByteArray& name) {
    return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  });
}

int CreateSaveTemporaryFolder(const QString& target, mode_t mode, QString& path) {
  return MakeSaveTemporary(target, path, [mode](const QByteArray& name) {
    if (::mkdir(name.constData(), mode) != 0) return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      ::rmdir(name.constData());
      errno = error == EEXIST ? EIO : error;  // a name that existed would be taken again
    }
    return fd;
  });
}

int RenameToSaveTemporary(const QString& path, QString& aside) {
  const QByteArray from = QFile::encodeName(path);
  for (int attempt = 0; attempt < kTemporaryCreateAttempts; ++attempt) {
    const QByteArray candidate = CandidateBeside(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, candidate.constData(), RENAME_NOREPLACE) == 0) {
      aside = QFile::decodeName(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

bool IsSaveTemporaryName(const QString& fileName) {
  // Every temporary's name is hidden; the pattern is matched only for such names, as a folder
  // scan asks this of every recording. Nothing but this program makes names of this pattern:
  // any other name, hidden or not, is a user's and never taken for a temporary.
  if (!fileName.startsWith(QLatin1Char('.'))) return false;
  static const QRegularExpression ours(QStringLiteral("^\\.quillon-[0-9a-f]{8}\\.tmp$"));
  return ours.match(fileName).hasMatch();
}

int RemoveLeftoverTemporaries(const QString& folder, qint64 before) {
  int removed = 0;
  const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    if (IsSaveTemporaryName(name) && RemoveLeftoverTemporary(QDir(folder).filePath(name), before)) ++removed;
  }
  return removed;
}

bool RemoveLeftoverTemporary(const QString& path, qint64 before) {
  return RemoveIfLeftover(path, before < 0 ? kProcessStart : before);
}

int RemoveLeftoverTemporariesBelow(const QString& root, qint64 before) {
  int removed = RemoveLeftoverTemporaries(root, before);
  QDirIterator folders(root, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
  while (folders.hasNext()) {
    const QString folder = folders.next();
    if (!IsSaveTemporaryName(folders.fileName())) removed += RemoveLeftoverTemporaries(folder, before);
  }
  return removed;
}
