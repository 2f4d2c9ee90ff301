#pragma once
// Private work folders in TMPDIR that a page keeps for its whole life. The name carries the
// process id ("<prefix><pid>-XXXXXX") and the folder is locked (flock on the folder itself;
// the lock goes with the process, also when it is killed) while the object lives, which
// removes it with everything in it when it goes. A program killed before that leaves its
// folder behind: the next start removes such folders of its own prefix whose process is gone
// and that nobody holds, and nothing else.
#include <QString>

class CLockedTempFolder {
public:
  // Makes and locks a new folder "<TMPDIR>/<prefix><pid>-XXXXXX" (six random letters and
  // digits); IsValid tells whether it was made.
  explicit CLockedTempFolder(const QString& prefix);
  ~CLockedTempFolder();
  CLockedTempFolder(const CLockedTempFolder&) = delete;
  CLockedTempFolder& operator=(const CLockedTempFolder&) = delete;

  bool IsValid() const noexcept { return m_fd >= 0; }
  // The folder; empty when it was not made.
  const QString& Path() const noexcept { return m_path; }
  // `name` inside the folder; empty when it was not made.
  QString FilePath(const QString& name) const;

private:
  QString m_path;
  int m_fd = -1;
};

// Removes the folders "<prefix><pid>-XXXXXX" in `folder` (TMPDIR by default) whose process no
// longer runs and that no running program holds locked, with their content; folders of
// running processes and every other name stay. Returns how many were removed.
int RemoveKilledTempFolders(const QString& prefix, const QString& folder = {});

// Whether process `pid` runs on this computer (perhaps as another user, whom no signal of
// ours may reach).
bool ProcessRuns(qint64 pid);
