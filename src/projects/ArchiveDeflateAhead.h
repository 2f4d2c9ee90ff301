#pragma once
// The archive export's files deflated ahead of the archive writer, on worker threads.
//
// libzip writes the entries one after the other while it closes the archive, deflating each
// on the closing thread. Here each file's entry gets a source that hands libzip the file
// already deflated (raw deflate at the given level, with its CRC and sizes), which libzip
// stores as it is; workers deflate the files in the order they were added, at most a budget
// of file bytes ahead of the writer, so memory stays bounded whatever the project's size.
// The entries are what libzip would have written from the files themselves.
#include <QString>

#include <zip.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class CArchiveDeflateAhead {
public:
  // `level`: the deflate level (1..9); `threads`: the workers; `budget`: bytes of files that
  // may be deflated or being deflated and not yet written (one file always may). Once
  // `cancel` (may be null) is set, a file being deflated is given up at its next piece and
  // every source fails its next read, so that the archive's close ends at once.
  CArchiveDeflateAhead(int level, int threads, std::uint64_t budget, const std::atomic<bool>* cancel = nullptr);
  // Stops the workers and joins them. Must outlive the archive the sources were added to.
  ~CArchiveDeflateAhead();
  CArchiveDeflateAhead(const CArchiveDeflateAhead&) = delete;
  CArchiveDeflateAhead& operator=(const CArchiveDeflateAhead&) = delete;

  // A source of the file at `path` (`listed`: what stat told of it) for zip_file_add,
  // deflated from now on by a worker; null when libzip cannot make one. Files larger than the
  // budget are left to libzip, which deflates them as it writes, from a source that opens them
  // by the one opener as well (ArchiveFileSource.h). The entry must be set to deflate at the
  // same level.
  zip_source_t* AddFile(zip_t* archive, const QString& path, const struct stat& listed);

private:
  struct FILEJOB {
    QString path;
    std::uint64_t size = 0;      // as read; the listed size until then
    std::uint64_t budgeted = 0;  // what the job counts against the budget
    bool ready = false;
    bool failed = false;
    std::uint32_t crc = 0;
    std::vector<unsigned char> deflated;  // freed once written
    std::uint64_t deflatedSize = 0;
    std::int64_t mtime = 0;
  };
  class Source;
  class Workspace;

  void Work();
  // Deflates the job's file into it (outside the lock) with the worker's stream and buffers.
  void Deflate(FILEJOB& job, Workspace& space) const;
  // The same for the job's file open at `fd`.
  void DeflateOpenFile(int fd, FILEJOB& job, Workspace& space) const;
  // Waits until job `index` is deflated; false when it failed.
  bool WaitFor(std::size_t index);
  // The writer is done with job `index`: its bytes go and the workers may go on.
  void Release(std::size_t index);

  // Whether the export was cancelled, or the deflater is going.
  bool IsGivenUp() const;

  const int m_nLevel;
  const std::uint64_t m_nBudget;
  const std::atomic<bool>* m_pCancel;
  std::mutex m_lock;
  std::condition_variable m_workWake;   // workers: a job to take, or room in the budget
  std::condition_variable m_readyWake;  // the writer: a job deflated
  std::deque<FILEJOB> m_jobs;  // stable references: workers fill a job outside the lock
  std::size_t m_nNext = 0;     // the next job a worker takes
  std::size_t m_nWritten = 0;  // jobs the writer has released
  std::uint64_t m_nAhead = 0;  // file bytes taken by workers and not yet released
  static constexpr std::size_t kNoJob = SIZE_MAX;
  std::size_t m_nAwaited = kNoJob;  // the job the writer waits for
  std::atomic<bool> m_bStop{false};  // set under the lock, read by workers outside it too
  std::vector<std::thread> m_workers;
};
