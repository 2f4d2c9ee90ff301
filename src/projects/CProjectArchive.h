#pragma once
// Project archives (".cpf"): a ZIP of a project's folder that carries the project's database
// row as the data file "JORPATAD.DAT" (ProjectDataFile.h), and the import that turns such an
// archive into a new project.
//
// Archive layout: one entry per file of the project folder at any depth and one folder entry
// per sub-folder (empty ones too), no entry for the project folder itself. Names are the path
// relative to the project folder beginning with '/', '/' between parts, folder names ending in
// '/' (/JORPATAD.DAT, /Load/, /ACC/VR3/00000003.TML), stored as UTF-8. Files are deflated,
// folder entries stored and marked with the folder attribute 0x10. The project's DataDir is
// nowhere in the archive: the importing side chooses the folder.
//
// Everything here needs no window and may run on a worker thread (the database gives each
// thread its own connection); progress is reported through a callback on the calling thread.
// Building the new project's node in the tree is left to the caller (ReloadProjectNode of
// CProjectNodeBuilder on the thread of the tree).
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class CImportMarker;
class CProjectDatabase;

// Bytes handled so far and in all (0 when not yet known).
using ProjectArchiveProgress = std::function<void(qint64 done, qint64 total)>;

struct PROJECTIMPORTRESULT {
  int DataID = -1;      // the new project; -1 when none was kept
  QString error;        // why the import failed; empty on success
  QStringList skipped;  // lines of the data file not taken, "line N: why"
  bool cancelled = false;           // the user cancelled the import
  bool rollbackUnconfirmed = false;  // a failed import's row could not be confirmed deleted
};

class CProjectArchive {
public:
  // Limits of an archive the import accepts.
  static constexpr qint64 kMaxEntries = 100000;
  static constexpr qint64 kMaxTotalBytes = qint64(64) << 30;     // all files together
  static constexpr qint64 kMaxDataFileBytes = qint64(16) << 20;  // JORPATAD.DAT
  // No bound is set on how far a file packs: a recording of a sensor at rest or of unused
  // channels packs several hundred to a thousand times, and a live recording has no length
  // limit. An archive made to fill the disk is refused by what its entries state (together
  // at most kMaxTotalBytes and the free space) and by what is really written (no entry beyond
  // its stated size, nothing beyond the free space).

  // The folder of the undeleted project DataID (<data root>/Projects/<DataDir>); empty when
  // there is no such project, DataDir is no plain folder name, or the database fails.
  static QString GetProjectFolder(CProjectDatabase& db, int DataID);

  // Writes the data file of the undeleted project DataID to path (through a temporary file):
  // every column of its row in table order, except NULL values, columns of a type the file
  // cannot carry, DataID and DataDir. False, with error set when given (the database's or the
  // system's reason), when the row is not found, the database fails or the file cannot be
  // written.
  static bool WriteProjectDataFile(CProjectDatabase& db, int DataID, const QString& path, QString* error = nullptr);

  // Writes the data file into the project's folder, then the archive of that folder to
  // archivePath through the saver (ZipSaverSource.h), replacing a file there only when the
  // whole archive was written; a link there is replaced (the file it names stays as it was),
  // a file the user may not write and a folder, device, pipe or socket there are refused. The
  // data file is saved the same way: a link in its place is replaced, never written through. An export killed before its end leaves only the saver's temporary, which the
  // next export to that folder (or the clean-up of the data root) removes. False, with error set when given, when the project has no folder, the data file or any
  // file of the folder cannot be written or read, the archive cannot be written (the
  // system's reason) or `cancel` (may be null) was set. Links in the project folder are
  // followed, as the project tree and `zip` follow them: a linked file travels as the file it
  // names, a linked folder as a folder. A link that leads nowhere, round in a circle or back
  // to a folder that holds it, and anything that is neither a file nor a folder, fail the
  // export with its name and the reason: nothing is left out without a word. So do a name
  // that is no UTF-8, a file another program changed between the listing and the end of the
  // writing, and what the import would refuse: more than kMaxEntries entries or kMaxTotalBytes,
  // names that differ only in case, are no path for it or that unzip writes otherwise. The
  // archive written is read back as the import reads it (its layout and every entry's check)
  // before it takes the archive's name, so that no export leaves an archive its import
  // refuses: the old archive stays and the error names the import's reason. Every file is
  // opened by the one opener (ReadableFile.h), also the large ones libzip deflates itself, so
  // that one put in place as a FIFO or device is refused; `cancel` ends the export within a
  // fraction of a second wherever it is.
  // The project's own wear-monitor settings file stays out; any other one, whatever name or
  // link leads to it, fails the export naming the link and the file.
  static bool ExportProject(CProjectDatabase& db, const QString& archivePath, int DataID,
                            const ProjectArchiveProgress& progress = {}, QString* error = nullptr,
                            const std::atomic<bool>* cancel = nullptr);

  // Adds the bare row of an imported project (Name = UI text 151, limitID -1, DataDir
  // "projdt<DataID>", every other column at the database default) and creates its folder
  // inside the Projects folder. The row is marked deleted: ImportProject unmarks it once the
  // project is complete. The row and the new folder exist together or not at all; a folder
  // of that name left on disk by something else is never used: that row stays deleted and the
  // next number is tried. The new DataID, or -1 with error set when given. The folder's import
  // marker (ImportLeftovers.h) is made first and stays locked by `runningMarker` (when given)
  // until the import ends; without it, it is left as a killed import leaves it.
  static int CreateImportProjectRow(CProjectDatabase& db, QString* error = nullptr,
                                    CImportMarker* runningMarker = nullptr);

  // Sets the columns of project DataID from the data file at path. Each line names a column
  // that must exist in table Projekte (without regard to case) and is not DataID or DataDir
  // (a bGeloescht line is passed over without a report); its value must read as its type code
  // and suit the column's type (text into text columns, numbers into number columns, whole
  // numbers into integer columns). The value is bound to the statement. Lines that fail any of
  // this are skipped and listed in skipped. False, with error set when given, when the
  // database or the file does not open, the file is larger than kMaxDataFileBytes, or the
  // database fails a statement (a locked database is named as locked); the lines taken before
  // stay to the caller's transaction.
  static bool ReadProjectDataFile(CProjectDatabase& db, int DataID, const QString& path,
                                  QStringList* skipped = nullptr, QString* error = nullptr);

  // Makes a new project from the archive: CreateImportProjectRow, the archive's files and
  // folders (the entries whose names end in '/', as every ZIP reader takes them) extracted into
  // the new folder, then in one transaction ReadProjectDataFile and the row unmarked. Names
  // are taken as the ZIP readers list them (a Unicode Path extra field of Info-ZIP or WinZip
  // gives the UTF-8 name); the wear monitor's settings file (OSTREL/qvset.dat) is left out, as
  // the export leaves it out. Every entry is checked before anything is written: names that would
  // lead outside the folder or hold a NUL byte, links, duplicate names (without regard to case),
  // a folder entry holding data, a file packed by a method the ZIP library cannot unpack,
  // names that unzip writes otherwise (a control character, ";1" at the end of a file's name),
  // faults of an entry for which the ZIP library refuses the whole archive (ArchiveLayout.h),
  // entries whose packed data overlap or run past the archive's directory, a file whose tail
  // holds more than one end record or that the ZIP library lists otherwise than the archive's
  // own directory does, in any field both tell, and entries the readers list under different
  // names or unpack by different methods (ArchiveOpen.h), more than kMaxEntries entries,
  // more than kMaxTotalBytes or more bytes than the disk has free (as the entries state them), and an archive without JORPATAD.DAT are refused, however well its
  // files pack. Entries are streamed and may not grow beyond their stated size; the writing
  // stops before the bytes written in all would pass the free space; what was extracted is flushed to the disk
  // before the row is unmarked. Every reason is a UI text. On any failure, and when `cancel` (may be null) is set during the
  // extraction, the new folder is removed and with it the new row (a row whose folder cannot
  // be removed stays marked deleted for the clean-up of killed imports; the error says so when
  // neither can be done). True when the project was created completely; result tells
  // the DataID, the error or the skipped data file lines.
  static bool ImportProject(CProjectDatabase& db, const QString& archivePath, PROJECTIMPORTRESULT& result,
                            const ProjectArchiveProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

private:
  // ReadProjectDataFile and the row unmarked, in one transaction.
  static bool ApplyImportedProject(CProjectDatabase& db, int DataID, const QString& dataFile, QStringList* skipped,
                                   QString& error);
};
