#pragma once
// What becomes of a cloud file once it is downloaded into the project's wear-monitor folder.
//
// The cloud names files; those names turn into local paths only when they are plain: the
// local name is the part after the last "/" (a trailing NUL dropped) and must be 1 to 14 of
// the characters A-Z a-z 0-9 _ . - and not "." or "..".
//
// Unpacking goes by the last three characters of the local name, in any case:
//   TGZ, RGZ  a gzip-compressed tar archive holding the recording NAME.TML or NAME.INV (NAME
//             the local name in capitals with TGZ/RGZ replaced). Only that member is taken,
//             and only as a regular file of bounded size; it is written beside its target
//             and renamed into place only when complete, so no other member
//             (links, absolute or ".." names, the project's own settings files) is ever
//             written. The archive is deleted afterwards.
//   TPQ       packed recording: unpacked by the unpack program (UnpackWearMonitorFile) into
//             NAME with TPQ replaced by TML; the download is deleted.
//   TC1..TC3  packed recording: the download keeps its name, its content becomes the
//             unpacked recording.
//   others    kept as downloaded.
// A file of the resulting name is replaced only by a complete new one.
#include <QString>

#include <cstdint>

// The largest recording an archive may unpack to.
inline constexpr std::uint64_t kMaxUnpackedCloudFileBytes = 1ULL << 30;

// The local name of a listed file; empty when the listed name does not give a plain one.
QString CloudLocalName(const QString& listedName);

struct CLOUDUNPACKRESULT {
  bool ok = false;
  QString path;   // the resulting file (on success)
  QString error;  // why it failed
  bool writeFailed = false;  // the disk refused the unpacked file; error names the disk's reason
};

// Unpacks `localName`, downloaded into `folder`, by its type.
CLOUDUNPACKRESULT UnpackCloudFile(const QString& folder, const QString& localName);

// The member `member` (compared without regard to case) of the tar-gzip archive `archivePath`,
// written to `target`, which is replaced only by a complete copy. False with `error` when the
// archive cannot be read, the member is missing, is not a regular file or is larger than
// `maxBytes`, or when the disk refuses it (then `writeFailed` is set).
bool ExtractTarGzMember(const QString& archivePath, const QString& member, const QString& target,
                        std::uint64_t maxBytes, QString& error, bool* writeFailed = nullptr);
