#include "projects/ArchiveDeflateAhead.h"

#include "platform/ReadableFile.h"
#include "projects/ArchiveFileSource.h"

#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {
// Bytes of a file read and deflated at a time, and of deflated bytes taken from zlib at a time.
constexpr qint64 kDeflatePiece = 256 * 1024;
constexpr std::size_t kDeflatedPiece = 64 * 1024;

// Reads the next piece of the file `fd` into `piece` (kDeflatePiece bytes): until it is full,
// the file ends, or the bytes read in all (`readBefore` before this piece) reach `listed`, the
// size the export listed. A file read that far is read whole unless it grew meanwhile, which
// the export's last look at its files refuses: so a small file takes one read, not a second
// one that finds its end. -1 when a read failed.
qint64 ReadPiece(int fd, unsigned char* piece, std::uint64_t readBefore, std::uint64_t listed) {
  qint64 got = 0;
  while (got < kDeflatePiece && readBefore + static_cast<std::uint64_t>(got) < listed) {
    const ssize_t read = ::read(fd, piece + got, static_cast<size_t>(kDeflatePiece - got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return -1;
    if (read == 0) break;
    got += read;
  }
  return got;
}
}  // namespace

// What a worker keeps from file to file: its deflate stream, reset for each file, and the
// buffers a file is read into and deflated into, made once and never cleared (each byte is
// written before it is read). A fresh stream and fresh zeroed buffers for every file cost a
// small file many times its deflate.
class CArchiveDeflateAhead::Workspace {
public:
  explicit Workspace(int level)
      : m_piece(std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(kDeflatePiece))),
        m_deflated(std::make_unique_for_overwrite<unsigned char[]>(kDeflatedPiece)) {
    // Raw deflate (no zlib header), as a zip entry holds it; zip's own window and memory level.
    m_bReady = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Workspace() {
    if (m_bReady) deflateEnd(&m_stream);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The stream, ready for a new file; null when zlib could not make it.
  z_stream* Stream() {
    if (!m_bReady || deflateReset(&m_stream) != Z_OK) return nullptr;
    return &m_stream;
  }
  unsigned char* Piece() { return m_piece.get(); }
  unsigned char* Deflated() { return m_deflated.get(); }

private:
  z_stream m_stream{};
  bool m_bReady = false;
  std::unique_ptr<unsigned char[]> m_piece;
  std::unique_ptr<unsigned char[]> m_deflated;
};

// The libzip source of one job: its deflated bytes, read once, in order.
class CArchiveDeflateAhead::Source {
public:
  Source(CArchiveDeflateAhead& owner, std::size_t index) : m_owner(owner), m_index(index) {
    zip_error_init(&m_error);
  }
  ~Source() { zip_error_fini(&m_error); }

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<Source*>(state)->Run(data, length, command);
  }

private:
  zip_int64_t Fail() {
    zip_error_set(&m_error, ZIP_ER_READ, 0);
    return -1;
  }

  zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      case ZIP_SOURCE_STAT: {
        // Also asked after the bytes were written and freed: the sizes and the CRC stay.
        if (!m_owner.WaitFor(m_index)) return Fail();
        const FILEJOB& job = m_owner.m_jobs[m_index];
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
        stat->size = job.size;
        stat->comp_size = job.deflatedSize;
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = job.crc;
        stat->mtime = static_cast<time_t>(job.mtime);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        if (m_bReleased || !m_owner.WaitFor(m_index)) return Fail();
        m_nOffset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        if (m_owner.m_pCancel && m_owner.m_pCancel->load()) {
          zip_error_set(&m_error, ZIP_ER_CANCELLED, 0);
          return -1;
        }
        const std::vector<unsigned char>& bytes = m_owner.m_jobs[m_index].deflated;
        const std::size_t take = std::min<std::size_t>(length, bytes.size() - m_nOffset);
        if (take > 0) std::memcpy(data, bytes.data() + m_nOffset, take);
        m_nOffset += take;
        return static_cast<zip_int64_t>(take);
      }
      case ZIP_SOURCE_CLOSE:
        // Written whole: the bytes are not needed again.
        if (!m_bReleased && m_nOffset == m_owner.m_jobs[m_index].deflated.size()) {
          m_bReleased = true;
          m_owner.Release(m_index);
        }
        return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_error, data, length);
      case ZIP_SOURCE_FREE: delete this; return 0;
      default: zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  CArchiveDeflateAhead& m_owner;
  const std::size_t m_index;
  std::size_t m_nOffset = 0;
  bool m_bReleased = false;
  zip_error_t m_error;
};

CArchiveDeflateAhead::CArchiveDeflateAhead(int level, int threads, std::uint64_t budget, const std::atomic<bool>* cancel)
    : m_nLevel(level), m_nBudget(budget), m_pCancel(cancel) {
  for (int i = 0; i < std::max(threads, 1); ++i) m_workers.emplace_back([this] { Work(); });
}

CArchiveDeflateAhead::~CArchiveDeflateAhead() {
  {
    std::lock_guard lock(m_lock);
    m_bStop = true;
  }
  m_workWake.notify_all();
  m_readyWake.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

bool CArchiveDeflateAhead::IsGivenUp() const { return m_bStop || (m_pCancel && m_pCancel->load()); }

zip_source_t* CArchiveDeflateAhead::AddFile(zip_t* archive, const QString& path, const struct stat& listed) {
  const auto size = static_cast<std::uint64_t>(listed.st_size);
  if (size > m_nBudget) return CreateExportFileSource(archive, path, listed, m_pCancel);
  std::size_t index = 0;
  {
    std::lock_guard lock(m_lock);
    index = m_jobs.size();
    FILEJOB& job = m_jobs.emplace_back();
    job.path = path;
    job.size = size;
    // The time the export listed, which its last look at the files holds the file to.
    job.mtime = listed.st_mtim.tv_sec;
  }
  auto* state = new Source(*this, index);
  zip_source_t* source = zip_source_function(archive, &Source::Callback, state);
  if (!source) {
    delete state;
    // The job is deflated all the same; nothing will read it.
    Release(index);
    return nullptr;
  }
  m_workWake.notify_one();
  return source;
}

void CArchiveDeflateAhead::Work() {
  Workspace space(m_nLevel);
  for (;;) {
    FILEJOB* job = nullptr;
    std::size_t index = 0;
    {
      std::unique_lock lock(m_lock);
      m_workWake.wait(lock, [this] {
        return m_bStop || (m_nNext < m_jobs.size() &&
                           (m_nNext == m_nWritten || m_nAhead + m_jobs[m_nNext].size <= m_nBudget));
      });
      if (m_bStop) return;
      index = m_nNext++;
      job = &m_jobs[index];
      job->budgeted = job->size;
      m_nAhead += job->budgeted;
    }
    Deflate(*job, space);
    bool awaited = false;
    {
      std::lock_guard lock(m_lock);
      job->ready = true;
      awaited = index == m_nAwaited;
    }
    // The writer wakes only for the job it waits for, not for each one done ahead of it.
    if (awaited) m_readyWake.notify_one();
  }
}

void CArchiveDeflateAhead::Deflate(FILEJOB& job, Workspace& space) const {
  job.failed = true;
  const int fd = OpenFileForReading(job.path);
  if (fd < 0) return;
  DeflateOpenFile(fd, job, space);
  ::close(fd);
}

void CArchiveDeflateAhead::DeflateOpenFile(int fd, FILEJOB& job, Workspace& space) const {
  z_stream* stream = space.Stream();
  if (!stream) return;
  // Grows as zlib hands out deflated bytes: a small file's entry takes no more room than it needs.
  std::vector<unsigned char> deflated;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t read = 0;
  bool ok = true;
  int flush = Z_NO_FLUSH;
  do {
    if (IsGivenUp()) return;
    const qint64 got = ReadPiece(fd, space.Piece(), read, job.size);
    if (got < 0) {
      ok = false;
      break;
    }
    read += static_cast<std::uint64_t>(got);
    crc = crc32(crc, space.Piece(), static_cast<uInt>(got));
    flush = got < kDeflatePiece ? Z_FINISH : Z_NO_FLUSH;
    stream->next_in = space.Piece();
    stream->avail_in = static_cast<uInt>(got);
    int status = Z_OK;
    do {
      stream->next_out = space.Deflated();
      stream->avail_out = static_cast<uInt>(kDeflatedPiece);
      status = deflate(stream, flush);
      if (status == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      deflated.insert(deflated.end(), space.Deflated(), stream->next_out);
    } while (stream->avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  } while (ok && flush != Z_FINISH);
  if (!ok) return;
  // What was read; a file that changed since it was listed fails the export in the end.
  job.size = read;
  job.deflatedSize = deflated.size();
  job.deflated = std::move(deflated);
  job.crc = static_cast<std::uint32_t>(crc);
  job.failed = false;
}

bool CArchiveDeflateAhead::WaitFor(std::size_t index) {
  std::unique_lock lock(m_lock);
  m_nAwaited = index;
  m_readyWake.wait(lock, [&] { return m_bStop || m_jobs[index].ready; });
  m_nAwaited = kNoJob;
  return m_jobs[index].ready && !m_jobs[index].failed;
}

void CArchiveDeflateAhead::Release(std::size_t index) {
  bool waiting = false;
  {
    std::lock_guard lock(m_lock);
    FILEJOB& job = m_jobs[index];
    std::vector<unsigned char>().swap(job.deflated);
    m_nAhead -= job.budgeted;
    m_nWritten = std::max(m_nWritten, index + 1);
    waiting = m_nNext < m_jobs.size();
  }
  // Workers wake only for the room in the budget when a job waits for them.
  if (waiting) m_workWake.notify_all();
}
