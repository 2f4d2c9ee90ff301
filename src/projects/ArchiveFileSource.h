#pragma once
// The file of an archive as a source of the ZIP library that notes where the library's last
// read began: the import learns so where the library really reads an entry's packed data,
// which its API does not tell.
#include <QString>

#include <zip.h>

#include <memory>

struct ARCHIVEREADS {
  zip_uint64_t lastReadAt = 0;  // where the last read of the file began
};

// A source over the file at path for zip_open_from_source; `reads` is kept up to date for as
// long as the source lives. Null with error set (the system's error number kept) when the
// file cannot be opened.
zip_source_t* CreateArchiveFileSource(const QString& path, std::shared_ptr<ARCHIVEREADS> reads, zip_error_t& error);
