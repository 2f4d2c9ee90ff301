/*
 * Two factories put a file's state on the heap and hand it to the ZIP library, which then drives
 * it through one callback that answers commands. The import source holds its descriptor from
 * creation until the library frees it; the export source holds one only between the open and close
 * commands. Reads, seeks and tells share one position in the state, so their order matters. A
 * command that fails leaves its reason in the state's error, which the library fetches with a
 * separate command.
 */
#include "projects/ArchiveFileSource.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ReadableFile.h"
#include "projects/ArchiveFileBlocks.h"

namespace {
struct ARCHIVEFILESTATE {
  QString path;
  int fd = -1;
  bool openOnRead = false;  // opened by ZIP_SOURCE_OPEN and closed by ZIP_SOURCE_CLOSE
  // Bounds each read and seek; taken when the source is made and not updated afterwards.
  zip_uint64_t size = 0;
  time_t mtime = 0;
  bool hasMtime = false;
  zip_uint64_t position = 0;
  std::shared_ptr<ARCHIVEREADS> reads;  // may be null
  // Borrowed, so the flag must outlive the source; the library reads an added file only while it
  // writes the archive.
  const std::atomic<bool>* cancel = nullptr;
  // The library reads an archive's directory and local headers a few bytes at a time.
  CArchiveFileBlocks blocks;
  zip_error_t error;
};

// Opens the file by the one opener; its error (the system's error number, or
// kNotARegularFile, which FileReadFailureReason names) in the source's error.
bool OpenSourceFile(ARCHIVEFILESTATE& state) {
  int openError = 0;
  state.fd = OpenFileForReading(state.path, &openError);
  state.blocks.SetFile(state.fd);
  if (state.fd >= 0) return true;
  zip_error_set(&state.error, ZIP_ER_OPEN, openError);
  return false;
}

// Resetting the descriptor lets the free command follow the close command: a second close could
// otherwise hit a number the system has since given to another file.
void CloseSourceFile(ARCHIVEFILESTATE& state) {
  if (state.fd >= 0) ::close(state.fd);
  state.fd = -1;
  state.blocks.SetFile(-1);
}

zip_int64_t ReadArchiveFileAt(ARCHIVEFILESTATE& state, char* data, zip_uint64_t length) {
  if (state.cancel && state.cancel->load()) {
    zip_error_set(&state.error, ZIP_ER_CANCELLED, 0);
    return -1;
  }
  // With size 100 and position 90, a request for 4096 bytes is cut to 10. A position at or past
  // the size gives 0 instead of wrapping round.
  const zip_uint64_t left = state.position < state.size ? state.size - state.position : 0;
  const zip_uint64_t wanted = std::min(length, left);
  if (state.reads) state.reads->lastReadAt = state.position;
  const qint64 done = state.blocks.ReadAt(data, wanted, state.position);
  if (done < 0) {
    zip_error_set(&state.error, ZIP_ER_READ, errno);
    return -1;
  }
  // Advances by what was really read, so that after a short read the next one continues without a
  // gap.
  state.position += static_cast<zip_uint64_t>(done);
  return done;
}

zip_int64_t ArchiveFileCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& state = *static_cast<ARCHIVEFILESTATE*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // The import source can be opened more than once on the same descriptor, so each open starts
      // again at the first byte.
      state.position = 0;
      return !state.openOnRead || OpenSourceFile(state) ? 0 : -1;
    case ZIP_SOURCE_READ: return ReadArchiveFileAt(state, static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
      if (state.openOnRead) CloseSourceFile(state);
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &state.error);
      if (!stat) return -1;
      zip_stat_init(stat);
      stat->size = state.size;
      stat->valid |= ZIP_STAT_SIZE;
      if (state.hasMtime) {
        stat->mtime = state.mtime;
        stat->valid |= ZIP_STAT_MTIME;
      }
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&state.error, data, length);
    case ZIP_SOURCE_FREE:
      CloseSourceFile(state);
      zip_error_fini(&state.error);
      delete &state;
      return 0;
    case ZIP_SOURCE_SEEK: {
      // With size 1000, a seek of -22 from the end gives 978; a target outside the file gives -1
      // and leaves the position as it was.
      const zip_int64_t to = zip_source_seek_compute_offset(state.position, state.size, data, length, &state.error);
      if (to < 0) return -1;
      state.position = static_cast<zip_uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(state.position);
    case ZIP_SOURCE_SUPPORTS:
      // The archive read for an import seeks; a file written into an archive is read once.
      if (state.openOnRead)
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default: zip_error_set(&state.error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}
}  // namespace

zip_source_t* CreateArchiveFileSource(const QString& path, std::shared_ptr<ARCHIVEREADS> reads, zip_error_t& error) {
  auto* state = new ARCHIVEFILESTATE;
  state->path = path;
  state->reads = std::move(reads);
  zip_error_init(&state->error);
  struct stat info {};
  if (!OpenSourceFile(*state) || ::fstat(state->fd, &info) != 0) {
    // errno is taken for a failed fstat before the cleanup below can change it.
    zip_error_set(&error, ZIP_ER_OPEN, state->fd < 0 ? zip_error_code_system(&state->error) : errno);
    CloseSourceFile(*state);
    zip_error_fini(&state->error);
    delete state;
    return nullptr;
  }
  state->size = static_cast<zip_uint64_t>(info.st_size);
  zip_source_t* source = zip_source_function_create(ArchiveFileCallback, state, &error);
  // The source owns the state only once it exists; until then it must be released here.
  if (!source) {
    CloseSourceFile(*state);
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}

zip_source_t* CreateExportFileSource(zip_t* archive, const QString& path, const struct stat& listed,
                                     const std::atomic<bool>* cancel) {
  auto* state = new ARCHIVEFILESTATE;
  state->path = path;
  state->openOnRead = true;
  // A file that has grown since the listing is read only up to this size.
  state->size = static_cast<zip_uint64_t>(listed.st_size);
  state->mtime = listed.st_mtim.tv_sec;
  state->hasMtime = true;
  state->cancel = cancel;
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, ArchiveFileCallback, state);
  // No descriptor is open yet, so only the error and the state need releasing.
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}
