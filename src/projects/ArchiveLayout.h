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

// The first field, in this order, that an entry's local header states otherwise than the
// directory: unzip follows the local header's method and, for a stored entry, its sizes and
// CRC; Python refuses another name or UTF-8 flag; the ZIP library and Python follow the
// directory.
enum class LOCALHEADERFIELD : quint8 { None, Method, Name, Flags, Size, Crc };

// An encrypted entry: the flag of traditional encryption, the method of WinZip's AES.
inline constexpr quint16 kZipEncryptedFlag = 0x0001;
inline constexpr quint16 kZipAesMethod = 99;

// One entry as the archive's central directory states it, the zip64 figures applied.
struct ARCHIVELAYOUTENTRY {
  QByteArray name;         // as the readers list it: as stored, or the Unicode Path field's name
  QByteArray storedName;   // as stored in the directory
  quint64 offset = 0;      // the local header
  quint64 dataOffset = 0;  // the packed data, after the local header's name and extra field
  quint64 packed = 0;      // stated packed size
  quint64 size = 0;        // stated unpacked size
  quint16 method = 0;      // compression method
  quint16 flags = 0;       // general purpose flags
  quint32 crc = 0;
  quint8 system = 0;       // the system that made the entry (high byte of "version made by")
  quint32 attributes = 0;  // external attributes
  LOCALHEADERFIELD localDisagrees = LOCALHEADERFIELD::None;
  QByteArray localName = {};  // the local header's name when it is another
};

// Reads the directory of the ZIP file at path into entries, in directory order, and checks it:
// the end record of the file as unzip and Python find it (the last 22 bytes when they are an
// end record without a comment, else the last end signature, searched backwards from the end)
// is whole, describes one disk and points at a directory whose entries fill its stated size.
// Every entry is refused, named with the reason, where the ZIP library would refuse the whole
// archive for it or the readers would take it differently: extra fields that run past their
// block; a name or comment flagged as UTF-8 that is none; a name with a NUL byte, or one that
// unzip writes otherwise than the others list it (a control character, ";1" at the end of a
// file's name: UnzipWritesNameAsListed); encryption; a figure at its 32-bit maximum without the
// zip64 field that fits it; a directory entry that leads to no local header. An Info-ZIP
// Unicode Path extra field (0x7075) that a reader takes (its CRC is that of the stored name;
// the library takes one of version 1, unzip one of version 0 too) gives the name, which must
// then be the name the other readers list: a field that names another file, or a second field,
// makes the readers list the entry under different names, and so does a field of version 1
// whose CRC belongs to another name unless the stored name reads alike everywhere (ASCII, or
// flagged as UTF-8); an empty field is passed over as the readers pass over it. Every entry's
// local header and packed data lie in the file before the central directory, overlapping no
// other entry's; where the local header disagrees with the directory is recorded in the entry,
// not refused here (ArchiveOpen.h refuses it once the ZIP library has read the same directory).
// Bytes in front of the archive (another archive, say) shift its offsets as they do for unzip
// and Python; the offsets in entries count from the file's first byte. False with error (a UI
// text naming the entry) at the first fault, and when the file or its directory cannot be read.
bool ReadArchiveLayout(const QString& path, std::vector<ARCHIVELAYOUTENTRY>& entries, QString& error);
