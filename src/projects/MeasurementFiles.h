#pragma once
// Measurement files moved between projects, copied in by imports and named for exports.
// Nothing here ever replaces an existing file: a name that is taken gets "_01", "_02", ...
// before the extension of its last component.
#include <QSet>
#include <QString>

// The sync file that belongs to a measurement file: the existing sibling with the same
// base name and the extension ".SNC" in any case; empty when there is none.
QString FindSyncFile(const QString& measurementPath);
// The sync file of a file about to be imported: the one FindSyncFile finds, else one named
// after its whole file name ("<file name>.SNC", as the converters of older files write it);
// empty when there is none.
QString FindImportSyncFile(const QString& source);

struct MEASFILERESULT {
  bool ok = false;
  QString path;   // where the measurement is now (on success)
  QString error;  // why it failed (otherwise)
  bool readBack = false;  // a moved measurement reads back whole, byte for byte as its source was
};

// Moves the measurement at `path` of `kind` into `targetFolder` under its own file name, or
// the first free numbered name. Its sync file moves with it under the matching name. On
// failure nothing has moved, except when a sync file failed to move and the measurement
// could not be put back: then `ok` is set with `path` and `error` both filled. With `forceCopy` files take the copy path that is used across
// file systems (tests).
MEASFILERESULT MoveMeasurement(const QString& path, int kind, const QString& targetFolder,
                               bool forceCopy = false);

// Copies the file `source` into `targetFolder` under its own file name, or the first free
// numbered name; the user's file stays as it is.
MEASFILERESULT CopyIntoFolder(const QString& source, const QString& targetFolder);

// A plain file name (one path component) made from a text read from a file or a device:
// separators, control characters and characters that the target file systems refuse become
// '_', surrounding blanks and dots are dropped; `fallback` (made plain the same way) when
// nothing is left.
QString PlainFileName(const QString& text, const QString& fallback);

// The path in `folder` for name + `extension` that no earlier call with the same `used`
// set has given and that no file in `folder` has; "_01", "_02", ... are added before the
// extension when needed. Names compare without regard to case.
QString UniqueExportPath(const QString& folder, const QString& name, const QString& extension,
                         QSet<QString>& used);
