#pragma once
// The file-system syncs (syncfs) of the program's code in this test program, which is linked
// with the call wrapped: each is noted with the folder it was given, a test may look at the
// state of things at that moment, and may make the sync fail as a disk that lost a write does.
#include <QString>
#include <QStringList>

#include <functional>

class CFileSystemSyncs {
public:
  // While the object lives, syncs are noted; `atSync` (may be empty) runs at each, before it;
  // a non-zero `failWith` makes each fail with that error number instead of syncing.
  explicit CFileSystemSyncs(std::function<void(const QString& folder)> atSync = {}, int failWith = 0);
  ~CFileSystemSyncs();
  CFileSystemSyncs(const CFileSystemSyncs&) = delete;
  CFileSystemSyncs& operator=(const CFileSystemSyncs&) = delete;

  // The folders synced so far, in order.
  QStringList Folders() const;
};
