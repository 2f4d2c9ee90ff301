#pragma once
// File and folder helpers shared across the program. Stateless; callable from any thread.
#include <QString>

#include <cstdint>

// The highest number that begins a file name anywhere in the tree below `folder`, or
// `highest` when none is greater. A name counts when it starts with a hexadecimal digit:
// its leading hexadecimal digits (at most eight) are the number. So the measurement files
// ("%08X.TML") and their sync files ("%08X.SNC") count, and a new recording numbered one
// higher reuses neither. Symbolic links are never followed: a link to a folder is skipped,
// any other link counts by its own name (that name is taken). A folder reached twice is
// searched once, so the search always ends. A folder that cannot be read adds nothing.
//
// When the result is 0xFFFFFFFF, one higher wraps to 00000000: a caller never overwrites an
// existing file with its new name.
std::uint32_t FindHighestTMLNumber(std::uint32_t highest, const QString& folder);

// Writes the program's embedded resource 253 of the type `resourceType` (the Qt resource
// ":/<resourceType>/253") to `outputPath`, replacing the file when it exists. The number of
// bytes written; 0 when there is no such resource or the file cannot be written.
qint64 ExtractResourceToFile(const QString& resourceType, const QString& outputPath);

// Deletes `folder` with everything in it. Symbolic links are removed, never followed, so
// nothing outside the folder is touched; a `folder` that is itself a link loses the link only.
// False when the folder does not exist or anything in it could not be deleted: deletion
// stops at the first entry that cannot be removed, leaving it, the entries not yet reached
// and the folders above it in place.
bool DeleteFolderTree(const QString& folder);

// Whether a name that came from outside (an instrument's listing, an archive) may become one
// local file or folder name: not empty, not "." or "..", and without path separators, drive
// colons or control characters, so that it cannot leave the folder it is put in.
bool IsPlainFileName(const QString& name);
