#pragma once
// The temporary files that saves and copies write beside their target before one rename puts
// the whole file under its name. Their names are short and of one hidden pattern, so that any
// name the file system takes can be saved and a temporary that a killed save or copy left
// behind is recognised: folder scans remove it and the archive export leaves it out. While a
// save or copy writes, its process holds a lock (flock) on the temporary file; the lock goes
// with the process, also when it is killed.
#include <QString>

#include <sys/types.h>

// Creates a new temporary file beside `target` (same folder) with `mode`, exclusively, and
// locks it. Returns the descriptor and sets `path`; -1 with errno on failure.
int CreateSaveTemporary(const QString& target, mode_t mode, QString& path);

// The same for a new temporary folder (for a folder tree copied whole before it takes its
// name); the descriptor is the folder's, for its lock and its flush.
int CreateSaveTemporaryFolder(const QString& target, mode_t mode, QString& path);

// Renames `path` (a folder whose copy is complete elsewhere) to a new temporary name beside
// it, in one step, so that it is no longer taken for itself and a part of it that cannot be
// removed is cleaned up later; 0, or the system's error number. `aside` is the new path.
int RenameToSaveTemporary(const QString& path, QString& aside);

// Removes the folder tree at `path`, a temporary of a copy or a move (or what a move took aside
// before it goes), whole: each folder in it is made writable for its owner before it is
// emptied, so that a read-only folder the copy kept goes too; links are removed, never
// followed. True when nothing is left.
bool RemoveSaveTemporaryTree(const QString& path);

// True for the name (no folder) of a temporary made by CreateSaveTemporary and its kin
// (".quillon-<8 hex digits>.tmp"); no other name, however it looks.
bool IsSaveTemporaryName(const QString& fileName);

// Removes the temporary files and folders in `folder` (not below it) that no running save
// holds and that were last changed before `before` (seconds since the epoch; by default the
// start of this process, so that no save that is still writing loses its file). Returns how
// many were removed.
int RemoveLeftoverTemporaries(const QString& folder, qint64 before = -1);

// The same for one temporary at `path`, whose name IsSaveTemporaryName took (for a scan that
// lists the folder itself); true when it was removed.
bool RemoveLeftoverTemporary(const QString& path, qint64 before = -1);

// The same for `root` and every folder below it (links are not followed).
int RemoveLeftoverTemporariesBelow(const QString& root, qint64 before = -1);
