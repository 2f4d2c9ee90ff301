#pragma once
// A private TMPDIR for the scope's life (set back as it was afterwards), with the id of a
// process that has ended: the work folders that a killed run left carry such an id.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
class CKilledRunTmpDir {
public:
  CKilledRunTmpDir() : m_saved(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child > 0 && ::waitpid(child, nullptr, 0) == child) m_dead = child;
  }
  ~CKilledRunTmpDir() {
    if (m_saved.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", m_saved);
  }
  CKilledRunTmpDir(const CKilledRunTmpDir&) = delete;
  CKilledRunTmpDir& operator=(const CKilledRunTmpDir&) = delete;

  bool IsValid() const { return m_dir.isValid() && m_dead > 0; }
  QString Path() const { return m_dir.path(); }
  QString FilePath(const QString& name) const { return m_dir.filePath(name); }
  // The id of a process that ran and has ended.
  qint64 DeadPid() const { return m_dead; }

private:
  QTemporaryDir m_dir;
  QByteArray m_saved;
  qint64 m_dead = -1;
};
}  // namespace testsupport
