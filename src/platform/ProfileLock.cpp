#include "platform/ProfileLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

namespace {
// A starting copy makes the lock file and writes its process into it a moment later: a lock
// that names no process counts as left behind only once it is older than this.
constexpr qint64 kUnnamedLockGraceMs = 5000;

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
  if (m_lock.tryLock(0)) return true;
  if (m_lock.error() != QLockFile::LockFailedError || !NamesNoOtherCopy()) return false;
  return m_lock.removeStaleLockFile() && m_lock.tryLock(0);
}

QString CProfileLock::HolderComputer() const {
  qint64 pid = 0;
  QString host;
  QString application;
  if (!m_lock.getLockInfo(&pid, &host, &application) || host == QSysInfo::machineHostName()) return {};
  return host;
}

bool CProfileLock::NamesNoOtherCopy() const {
  qint64 pid = 0;
  QString host;
  QString application;
  if (m_lock.getLockInfo(&pid, &host, &application)) {
    // This very process: a copy that ended left its lock and its process id came round again.
    // The same id on another computer sharing the profile is a copy running there. (A lock
    // naming no computer is read as naming this one, as QLockFile reads it.)
    const bool thisComputer = host.isEmpty() || host == QSysInfo::machineHostName();
    return thisComputer && pid == QCoreApplication::applicationPid();
  }
  // Empty or unreadable (a full disk or a crash while it was written): it names nobody.
  const QDateTime changed = QFileInfo(m_strPath).lastModified();
  return !changed.isValid() || qAbs(changed.msecsTo(QDateTime::currentDateTime())) > kUnnamedLockGraceMs;
}
