#pragma once
// What the export and the import of project archives share about libzip: owning pointers,
// the attribute bits of folder and link entries, and error texts.
#include <QString>

#include <zip.h>

#include <memory>

inline constexpr zip_uint32_t kZipFolderAttribute = 0x10;  // MS-DOS folder attribute, low byte
inline constexpr zip_uint32_t kZipUnixTypeMask = 0170000;   // in the high 16 bits
inline constexpr zip_uint32_t kZipUnixFolder = 0040000;
inline constexpr zip_uint32_t kZipUnixLink = 0120000;

struct ZipCloser {
  void operator()(zip_t* archive) const {
    if (archive) zip_discard(archive);
  }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const {
    if (file) zip_fclose(file);
  }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// The text of the archive's last error, with the system's reason where there is one.
inline QString ZipError(zip_t* archive) { return QString::fromLocal8Bit(zip_strerror(archive)); }
