#pragma once
// Files as sources of the ZIP library, read through the one opener (ReadableFile.h), so that
// the library never opens a file itself: a FIFO or a device is refused by its type and never
// stalls a read.
//   - The archive being imported, which notes where the library's last read began: the import
//     learns so where the library really reads an entry's packed data, which its API does not
//     tell.
//   - A file of a project being exported, whose bytes the library deflates as it writes the
//     archive.
#include <QString>

#include <zip.h>

#include <sys/stat.h>

#include <atomic>
#include <memory>

struct ARCHIVEREADS {
  zip_uint64_t lastReadAt = 0;  // where the last read of the file began
};

// A source over the file at path for zip_open_from_source; `reads` is kept up to date for as
// long as the source lives. Null with error set (the system's error number kept) when the
// file cannot be opened.
zip_source_t* CreateArchiveFileSource(const QString& path, std::shared_ptr<ARCHIVEREADS> reads, zip_error_t& error);

// A source of the file at path for zip_file_add, of the size and modification time `listed`
// (what stat told when the export listed it). The file is opened when the library begins to
// read it and closed when it is done, so that no more files are open than the one being
// written; one that is no regular file by then fails the read. Once `cancel` (may be null) is
// set, the next read fails with ZIP_ER_CANCELLED. Null with error set when the library cannot
// make the source.
zip_source_t* CreateExportFileSource(zip_t* archive, const QString& path, const struct stat& listed,
                                     const std::atomic<bool>* cancel);
