#include "projects/ArchiveFileSource.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ReadableFile.h"

namespace {
struct ARCHIVEFILESTATE {
  int fd = -1;
  zip_uint64_t size = 0;
  zip_uint64_t position = 0;
  std::shared_ptr<ARCHIVEREADS> reads;
  zip_error_t error;
};

zip_int64_t ReadArchiveFileAt(ARCHIVEFILESTATE& state, char* data, zip_uint64_t length) {
  const zip_uint64_t left = state.position < state.size ? state.size - state.position : 0;
  const zip_uint64_t wanted = std::min(length, left);
  state.reads->lastReadAt = state.position;
  zip_uint64_t done = 0;
  while (done < wanted) {
    const ssize_t got = ::pread(state.fd, data + done, static_cast<size_t>(wanted - done),
                                static_cast<off_t>(state.position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      zip_error_set(&state.error, ZIP_ER_READ, errno);
      return -1;
    }
    if (got == 0) break;
    done += static_cast<zip_uint64_t>(got);
  }
  state.position += done;
  return static_cast<zip_int64_t>(done);
}

zip_int64_t ArchiveFileCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& state = *static_cast<ARCHIVEFILESTATE*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      state.position = 0;
      return 0;
    case ZIP_SOURCE_READ: return ReadArchiveFileAt(state, static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &state.error);
      if (!stat) return -1;
      zip_stat_init(stat);
      stat->size = state.size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&state.error, data, length);
    case ZIP_SOURCE_FREE:
      ::close(state.fd);
      zip_error_fini(&state.error);
      delete &state;
      return 0;
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t to = zip_source_seek_compute_offset(state.position, state.size, data, length, &state.error);
      if (to < 0) return -1;
      state.position = static_cast<zip_uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(state.position);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default: zip_error_set(&state.error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}
}  // namespace

zip_source_t* CreateArchiveFileSource(const QString& path, std::shared_ptr<ARCHIVEREADS> reads, zip_error_t& error) {
  int openError = 0;
  const int fd = OpenFileForReading(path, &openError);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    zip_error_set(&error, ZIP_ER_OPEN, fd < 0 ? openError : errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  auto* state = new ARCHIVEFILESTATE;
  state->fd = fd;
  state->size = static_cast<zip_uint64_t>(info.st_size);
  state->reads = std::move(reads);
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function_create(ArchiveFileCallback, state, &error);
  if (!source) {
    ::close(fd);
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}
