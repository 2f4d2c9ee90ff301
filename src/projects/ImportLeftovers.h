#pragma once
// What an archive import that was killed leaves behind: its project folder with partial files
// and a row marked deleted. While an import runs, a marker file "<DataDir>.importing" lies
// beside its folder in the Projects folder (outside the folder, so no archive entry can make
// or remove it), locked by the import (flock: the lock goes with the process, also when it is
// killed); the import removes it when it ends either way, once its folder and (after a
// failure) its row are gone. A marker found later and not locked
// belongs to an import that never ended; a locked one to an import still running (in this
// or another program).
#include <QString>

class CProjectDatabase;

// The marker of one running import: made and locked by Create, unlocked when the object
// goes; Remove deletes the file.
class CImportMarker {
public:
  CImportMarker() = default;
  ~CImportMarker();
  CImportMarker(const CImportMarker&) = delete;
  CImportMarker& operator=(const CImportMarker&) = delete;

  bool Create(const QString& path);
  void Remove();
  // Unlocks and forgets the file, leaving it on disk.
  void Release();

private:
  QString m_path;
  int m_fd = -1;
};

// <projects folder>/<dataDir>.importing
QString ImportMarkerPath(const QString& projectsFolder, const QString& dataDir);

// Removes the folder of every import that never ended whose row is marked deleted or gone,
// then that row, then its marker; a marker whose row shows (the import was killed after it had made the
// project visible) is removed alone. A row the database cannot tell about is left for the
// next time. Returns how many folders were removed.
int RemoveKilledImports(CProjectDatabase& db);
