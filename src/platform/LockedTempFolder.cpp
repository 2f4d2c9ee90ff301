#include "platform/LockedTempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool ProcessRuns(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

CLockedTempFolder::CLockedTempFolder(const QString& prefix) {
  QTemporaryDir made(QDir(QDir::tempPath()).filePath(prefix + QString::number(QCoreApplication::applicationPid()) +
                                                     QStringLiteral("-XXXXXX")));
  if (!made.isValid()) return;
  const int fd = ::open(QFile::encodeName(made.path()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A folder that cannot be held would be taken for a leftover once this process is gone
  // only; its name already keeps it while the process runs.
  if (fd < 0) return;
  ::flock(fd, LOCK_EX | LOCK_NB);
  made.setAutoRemove(false);
  m_path = made.path();
  m_fd = fd;
}

CLockedTempFolder::~CLockedTempFolder() {
  if (m_fd < 0) return;
  QDir(m_path).removeRecursively();  // still locked: no other start takes it meanwhile
  ::close(m_fd);
}

QString CLockedTempFolder::FilePath(const QString& name) const { return IsValid() ? QDir(m_path).filePath(name) : QString(); }

int RemoveKilledTempFolders(const QString& prefix, const QString& folder) {
  const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
  const QRegularExpression name(QStringLiteral("^%1(\\d{1,10})-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(prefix)));
  int removed = 0;
  for (const QString& entry : dir.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QRegularExpressionMatch match = name.match(entry);
    if (!match.hasMatch() || ProcessRuns(match.captured(1).toLongLong())) continue;
    const QString path = dir.filePath(entry);
    // No link is followed, and a folder another program (of another process namespace, say)
    // still holds stays.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && QDir(path).removeRecursively()) ++removed;
    ::close(fd);
  }
  return removed;
}
