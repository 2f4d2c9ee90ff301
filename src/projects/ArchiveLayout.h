#pragma once
// Where the entries of a project archive lie in its file, read from the archive's own central
// directory: what the ZIP library does not tell, and what an archive made to fill the disk
// bends. Two entries whose data overlap expand the same packed bytes again and again; an entry
// that states more packed data than the file holds passes a check of its expansion; a name
// with a NUL byte reads as the name cut at the NUL.
#include <QString>

// Checks the ZIP file at path: every entry's name holds no NUL byte, and every entry's local
// header and packed data lie in the file before the central directory, overlapping no other
// entry's. entryCount tells how many entries the directory holds. False with error (a UI text
// naming the entry) at the first fault, and when the file or its directory cannot be read.
bool CheckArchiveLayout(const QString& path, qint64& entryCount, QString& error);
