#pragma once
// The flushes of a file's bytes to the disk (fdatasync) that the program's own code makes,
// counted while an object of this class lives, and failed with `failWith` when it is not 0
// (platform_tests link with the linker's --wrap=fdatasync; the system's libraries keep the
// real one).
class CFileDataSyncs {
public:
  explicit CFileDataSyncs(int failWith = 0);
  ~CFileDataSyncs();
  CFileDataSyncs(const CFileDataSyncs&) = delete;
  CFileDataSyncs& operator=(const CFileDataSyncs&) = delete;

  // The flushes since this object was made.
  int Count() const;
};
