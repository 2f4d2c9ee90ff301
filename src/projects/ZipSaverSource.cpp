#include "projects/ZipSaverSource.h"

#include <cerrno>
#include <utility>

#include "platform/CFileSaver.h"

namespace {
struct SAVERZIPSOURCE {
  CFileSaver* saver;
  zip_error_t error;
  std::function<bool()> beforeCommit;
};

// The saver's failure as libzip's error `code` with the system's error number.
zip_int64_t SaverSourceFails(SAVERZIPSOURCE& source, int code) {
  zip_error_set(&source.error, code, source.saver->SystemError());
  return -1;
}

zip_int64_t SaverZipSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<SAVERZIPSOURCE*>(state);
  CFileSaver& saver = *source.saver;
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      // libzip opens an archive for writing only on a source that says it can do all of this;
      // the reading commands fail, as there is no archive to read.
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
      // No archive yet: libzip starts an empty one.
      zip_error_set(&source.error, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
      return saver.isOpen() || saver.Open() ? 0 : SaverSourceFails(source, ZIP_ER_TMPOPEN);
    case ZIP_SOURCE_WRITE:
      if (length > static_cast<zip_uint64_t>(INT64_MAX) ||
          !saver.Write(static_cast<const char*>(data), static_cast<qint64>(length)))
        return SaverSourceFails(source, ZIP_ER_WRITE);
      return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
      const zip_int64_t to =
          zip_source_seek_compute_offset(static_cast<zip_uint64_t>(saver.pos()), static_cast<zip_uint64_t>(saver.size()),
                                         data, length, &source.error);
      if (to < 0) return -1;
      return saver.seek(to) ? 0 : SaverSourceFails(source, ZIP_ER_SEEK);
    }
    case ZIP_SOURCE_TELL_WRITE:
      return saver.pos();
    case ZIP_SOURCE_COMMIT_WRITE:
      if (source.beforeCommit && !source.beforeCommit()) {
        zip_error_set(&source.error, ZIP_ER_CHANGED, 0);
        return -1;
      }
      return saver.Commit() ? 0 : SaverSourceFails(source, ZIP_ER_WRITE);
    case ZIP_SOURCE_ROLLBACK_WRITE:
      saver.Cancel();
      return 0;
    case ZIP_SOURCE_REMOVE:
      // An archive without entries is not written; nothing is removed.
      zip_error_set(&source.error, ZIP_ER_REMOVE, ENOENT);
      return -1;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source.error);
      delete &source;
      return 0;
    case ZIP_SOURCE_CLOSE:
      return 0;
    default:
      zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}
}  // namespace

zip_source_t* CreateSaverZipSource(CFileSaver& saver, zip_error_t* error, std::function<bool()> beforeCommit) {
  auto* source = new SAVERZIPSOURCE{&saver, {}, std::move(beforeCommit)};
  zip_error_init(&source->error);
  zip_source_t* made = zip_source_function_create(SaverZipSourceCallback, source, error);
  if (!made) {
    zip_error_fini(&source->error);
    delete source;
  }
  return made;
}
