/*
 * Stands in for syncfs in a binary linked with the call wrapped: while a CFileSystemSyncs lives,
 * each call is noted by folder and shown to the test's callback, then fails or goes on to the real
 * call. The object holds nothing itself; one mutex-guarded state serves them all, so a second
 * object alive at the same time replaces the first one's settings and clears its list.
 */
#include "FileSystemSyncs.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <mutex>
#include <unistd.h>

extern "C" int __real_syncfs(int fd);

namespace {
struct SYNCSTATE {
  std::mutex lock;
  bool active = false;
  std::function<void(const QString&)> atSync;
  int failWith = 0;
  QStringList folders;
};

SYNCSTATE& State() {
  static SYNCSTATE state;
  return state;
}

QString PathOfDescriptor(int fd) {
  char target[PATH_MAX];
  const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
  // readlink writes no terminating NUL, so the returned length bounds the name.
  const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
  return length > 0 ? QFile::decodeName(QByteArray(target, static_cast<qsizetype>(length))) : QString();
}
}  // namespace

extern "C" int __wrap_syncfs(int fd) {
  SYNCSTATE& state = State();
  std::function<void(const QString&)> atSync;
  int failWith = 0;
  QString folder;
  {
    std::lock_guard guard(state.lock);
    if (state.active) {
      folder = PathOfDescriptor(fd);
      state.folders << folder;
      atSync = state.atSync;
      failWith = state.failWith;
    }
  }
  // Runs on a copy with the lock released, so the callback may call Folders(), which takes the
  // same non-recursive mutex.
  if (atSync) atSync(folder);
  if (failWith != 0) {
    errno = failWith;
    return -1;
  }
  return __real_syncfs(fd);
}

CFileSystemSyncs::CFileSystemSyncs(std::function<void(const QString&)> atSync, int failWith) {
  SYNCSTATE& state = State();
  std::lock_guard guard(state.lock);
  state.active = true;
  state.atSync = std::move(atSync);
  state.failWith = failWith;
  state.folders.clear();
}

CFileSystemSyncs::~CFileSystemSyncs() {
  SYNCSTATE& state = State();
  std::lock_guard guard(state.lock);
  state.active = false;
  state.atSync = {};
  state.failWith = 0;
}

QStringList CFileSystemSyncs::Folders() const {
  SYNCSTATE& state = State();
  std::lock_guard guard(state.lock);
  return state.folders;
}
