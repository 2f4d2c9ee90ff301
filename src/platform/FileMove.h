#pragma once
// Moving and copying files without ever replacing what is already there.
//
// A move first tries an atomic rename that refuses an existing target. Across file systems,
// and for every copy, the bytes go to a temporary file beside the target (SaveTemporary.h),
// are flushed to disk, and only then does the file take its name, in a rename that refuses an
// existing one; a move then removes the source. A copy that fails or is killed never leaves a
// part of the file under its name. A folder is copied whole the same way (every file and
// folder flushed) before its source is taken away, so the set is either at the target or
// still at the source. Failures name the file and the system's reason in the UI language.
#include <QString>

enum class FILEPLACE {
  Done,    // moved or copied
  Exists,  // the target exists; nothing was changed
  Failed,  // any other failure; the source is unchanged and no target was left behind
};

struct FILEPLACERESULT {
  FILEPLACE status = FILEPLACE::Failed;
  QString error;  // description of a failure; empty on success
  bool ok() const noexcept { return status == FILEPLACE::Done; }
};

// Moves the file, link or folder `from` to `to`, never replacing an existing `to` (not even an
// empty folder). Across file systems what is moved keeps, as `mv` keeps them, its owner and
// group as far as the user may and every mode bit (the set-user-ID, set-group-ID and sticky
// bits where the owner and group are kept), read-only folders too, and a link moves as the
// link itself with its text unchanged. A pipe, socket or device is refused. With `forceCopy`
// the copy path is taken even on one file system (callers that test it).
FILEPLACERESULT MoveFileNoReplace(const QString& from, const QString& to, bool forceCopy = false);

// Copies the file `from` to the new file `to`, flushed to disk, with the usual mode of a new
// file (not the source's: a write-protected source makes no write-protected copy). Exists
// when the name `to` is taken, also by a link; one that leads to no file is named with where
// it leads, or why it cannot be followed.
FILEPLACERESULT CopyFileNoReplace(const QString& from, const QString& to);

// Copies the file `from` to `to` as a save writes it (CFileSaver): an existing file is replaced
// in one rename once the copy is whole and flushed and keeps its mode (a new one gets the
// usual mode of a new file, not the source's); a link is replaced by the copy, and the file it
// names stays as it was; a file the user may not write, a folder, a device, a pipe and a
// socket are refused by name and stay as they were.
FILEPLACERESULT CopyFileReplacing(const QString& from, const QString& to);

// "<path> could not be read: <reason>" in the UI language, for the system's error number `error`
// or an error of OpenFileForReading.
QString FileNotReadText(const QString& path, int error);

// Empty when `path` is a file whose first byte can be read; else the FileNotReadText of why
// not (missing, a folder, a device or a pipe, no access, a read error). A pipe is not waited
// for.
QString FileReadRefusal(const QString& path);

// `path` with "_%02d" of `counter` inserted before the last '.' of its last component, or
// appended when that component has no '.' (or only a leading one). Counter 0 gives `path`.
QString NumberedPath(const QString& path, int counter);

// Moves the file `from` into `folder` under the first name "%08X.TML" (0, 1, 2, ...) that is
// free, also regardless of case; a name taken meanwhile takes the next number. On success
// `placed` is the new path; on any other failure nothing was moved and the search stops.
FILEPLACERESULT MoveToFirstFreeTMLNumber(const QString& from, const QString& folder, QString& placed);
