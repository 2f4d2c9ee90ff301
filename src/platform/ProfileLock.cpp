#include "platform/ProfileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
QString ProfileLockPath() {
  return QDir(QFileInfo(QSettings().fileName()).absolutePath()).filePath(QStringLiteral("Quillon.lock"));
}
}  // namespace

CProfileLock::CProfileLock() : CProfileLock(ProfileLockPath()) {}

CProfileLock::CProfileLock(const QString& path) : m_strPath(path), m_lock(path) {
  // Only a holder that no longer runs makes the lock stale: by default a lock older than
  // 30 s would count as stale and a second copy would take it from a running first one.
  m_lock.setStaleLockTime(0);
}

bool CProfileLock::TryLock() {
  QDir().mkpath(QFileInfo(m_strPath).absolutePath());
  return m_lock.tryLock(0);
}
