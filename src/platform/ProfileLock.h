#pragma once
// One running copy of the program per profile. Two copies on one profile each save the whole
// of their own, possibly stale, forms over what the other has just written, so a second start
// must stay out. The lock is a file beside the profile, held for the program's life. A copy
// that ended without removing it (killed, crashed) leaves a file naming a process that no
// longer runs (or a process of another name under a reused id): the next start takes it over.
// Its age alone never counts, so a copy that runs for days keeps its lock. A lock that names no
// process at all (empty or unreadable, left by a full disk or a crash while it was written) or
// names this very process on this computer is taken over as well: only a running other copy
// (here or on another computer sharing the profile) keeps a start out.
#include <QLockFile>
#include <QString>

class CProfileLock {
public:
  // The lock beside the profile (QSettings' file of the program): "<profile folder>/Quillon.lock".
  CProfileLock();
  // The lock at `path`.
  explicit CProfileLock(const QString& path);

  // Takes the lock, making the folder when missing. False when a running copy holds it or the
  // file cannot be made (error() of the lock tells which).
  bool TryLock();
  // True when a running copy holds the lock (after TryLock failed).
  bool HeldByOther() const { return m_lock.error() == QLockFile::LockFailedError; }
  // The computer that the lock file names when it is not this one (a copy running there, or
  // one that ran here under an earlier name of this computer); empty otherwise. Such a lock is
  // never taken over: whether that copy still runs cannot be known here.
  QString HolderComputer() const;
  const QString& Path() const noexcept { return m_strPath; }

private:
  // The lock file found in place names no other running copy, beyond what QLockFile checks.
  bool NamesNoOtherCopy() const;

  QString m_strPath;
  QLockFile m_lock;
};
