#pragma once
// Where the entries of a project archive lie in its file, read from the archive's own central
// directory: what the ZIP library does not tell, and what an archive made to fill the disk
// bends. Two entries whose data overlap expand the same packed bytes again and again; an entry
// that states more packed data than the file holds passes a check of its expansion; a name
// with a NUL byte reads as the name cut at the NUL. The directory is the one unzip and Python's
// zipfile read; whether the ZIP library reads the same is ArchiveOpen.h's to check.
#include <QByteArray>
#include <QString>

#include <vector>

// One entry as the archive's central directory states it, the zip64 figures applied.
struct ARCHIVELAYOUTENTRY {
  QByteArray name;         // as stored
  quint64 offset = 0;      // the local header
  quint64 dataOffset = 0;  // the packed data, after the local header's name and extra field
  quint64 packed = 0;      // stated packed size
  quint64 size = 0;        // stated unpacked size
};

// Reads the directory of the ZIP file at path into entries, in directory order, and checks it:
// the last end record of the file (searched backwards from its end, as unzip and Python do)
// is whole, describes one disk and points at a directory whose entries fill its stated size;
// every entry's name holds no NUL byte; every entry's local header and packed data lie in the
// file before the central directory, overlapping no other entry's. Bytes in front of the
// archive (another archive, say) shift its offsets as they do for unzip and Python; the
// offsets in entries count from the file's first byte. False with error (a UI text naming
// the entry) at the first fault, and when the file or its directory cannot be read.
bool ReadArchiveLayout(const QString& path, std::vector<ARCHIVELAYOUTENTRY>& entries, QString& error);
