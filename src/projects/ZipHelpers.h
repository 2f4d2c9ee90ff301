#pragma once
// What the export and the import of project archives share about libzip: owning pointers,
// the attribute bits of folder and link entries, and the reasons of their failures in the UI
// language.
#include <QFile>
#include <QString>

#include <zip.h>

#include <cerrno>
#include <memory>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/ReadableFile.h"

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

// Why an archive could not be read, in the UI language: the system's reason when reading the
// file failed, else that the archive is damaged (UI text 1454).
inline QString ZipReadReason(zip_error_t* error) {
  if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
    return FileReadFailureReason(zip_error_code_system(error));
  return UiTextOfId(1454);
}

// Why the library failed to write or read, in the UI language: the system's reason, else the
// library's error number (UI text 1680).
inline QString ZipFailureReason(zip_error_t* error) {
  if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
    return SaveFailureReason(zip_error_code_system(error));
  return UiTextOfId(1680).arg(zip_error_code_zip(error));
}
