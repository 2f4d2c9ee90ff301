#pragma once
// The import side of a project archive: the check of every entry before anything is written,
// and the extraction of the checked entries into a new, empty project folder.
//
// Extraction never lists a folder: the check has already refused names that are in the
// archive twice without regard to case, and the folder starts empty, so every file is created
// as new under the name the archive spells. What was made is remembered by its name without
// regard to case, so that a file and a folder whose names differ only in case refuse each
// other as on the Windows file systems the archives come from.
#include <QHash>
#include <QString>

#include <zip.h>

#include <atomic>
#include <optional>
#include <vector>

#include "projects/ArchiveEntryName.h"
#include "projects/ArchiveOpen.h"
#include "projects/CProjectArchive.h"

struct IMPORTENTRY {
  zip_uint64_t index = 0;
  ARCHIVEENTRYPATH path;
  qint64 size = 0;
  // Seconds since the epoch, as the library read the entry's time; no conversion to local time
  // per entry, which asks the system for its zone file every time.
  std::optional<qint64> modified;
};

// Checks every entry of the archive (see CProjectArchive::ImportProject); fills entries in
// archive order and the bytes of all files together. False with error at the first entry
// refused.
bool CheckArchiveEntries(zip_t* archive, std::vector<IMPORTENTRY>& entries, qint64& totalBytes, QString& error);
// The archive at `path` read as the import reads it: its own directory and the library's
// listing (OpenImportArchive), then every entry's check. Null with error where the import
// refuses it; the export checks what it wrote with the same reading.
ZipPtr OpenCheckedImportArchive(const QString& path, std::vector<IMPORTENTRY>& entries, qint64& totalBytes,
                                QString& error);

// The refusal of an archive whose files need more than the free space, in the UI language.
QString NotEnoughSpaceForArchive(qint64 needed, qint64 available);

class CArchiveExtraction {
public:
  // Extracts below root, an empty folder; progress counts bytes of `total`; `cancel` (may be
  // null) is looked at between entries and between blocks of one entry. The bytes written by
  // all entries together never pass `freeSpace`, the disk's free space when the import began
  // (negative: not known).
  CArchiveExtraction(zip_t* archive, QString root, qint64 total, qint64 freeSpace, ProjectArchiveProgress progress,
                     const std::atomic<bool>* cancel);

  // Extracts one checked entry, making missing parent folders. Never replaces anything.
  // False with error when it cannot be written (the system's reason), when the entry
  // disagrees with its stated size, when the next block would pass a bound (before it is
  // written), or when the job was cancelled (Cancelled() tells).
  bool Extract(const IMPORTENTRY& entry, QString& error);
  bool Cancelled() const { return m_bCancelled; }

private:
  // The real folder of the first `count` parts of `parts`, made when missing; empty with
  // error when a file holds one of the names or a folder cannot be made.
  QString Folder(const QStringList& parts, qsizetype count, QString& error);
  bool IsCancelRequested();

  zip_t* m_pArchive;
  QString m_strRoot;
  qint64 m_nTotal;
  qint64 m_nFreeSpace;
  qint64 m_nDone = 0;  // bytes written by all entries so far
  ProjectArchiveProgress m_progress;
  const std::atomic<bool>* m_pCancel;
  bool m_bCancelled = false;
  std::vector<char> m_buffer;  // one block of an entry on its way to the file
  // Everything made so far, by its relative path folded to one case: the real path of a
  // folder, or an empty text for a file.
  QHash<QString, QString> m_made;
};
