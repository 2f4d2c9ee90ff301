#pragma once
// The download queue of the project page's cloud files: entries queued from the project tree
// on the user-interface thread and taken in order. Up to a set number of downloads run at
// once; a downloaded entry may stay running while it is unpacked, and a set number of entries
// beyond the downloads may run (those being unpacked). One lock guards the entries, their states and
// the counters, so every thread may use it at any time.
//
// The counters always describe the entries that are queued or running: an entry leaves them
// exactly once, whether it is taken out by the user (also while it is being downloaded, which
// cancels that download), finished or failed. An entry waits while its node runs, and while
// a download of the same local file name (any case) runs: two downloads never write the same
// file at once.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "projects/ProjectMeasListItem.h"

enum DOWNLOADSTATE : int {
  DOWNLOAD_QUEUED = 1,
  DOWNLOAD_RUNNING = 2,
  DOWNLOAD_REMOVED = 3,
};

struct FTPDOWNLOADITEM {
  QString strFileName;        // as the cloud lists it; may hold "/"-separated parts
  int nKind = 0;              // kind of the tree entry (19)
  HTREEITEM hItem = 0;        // the cloud file's node
  std::uint64_t nSize = 0;    // bytes, as listed
  int nDataID = -1;
  int nState = DOWNLOAD_QUEUED;
};

// Files and bytes of the entries that are queued or being downloaded.
struct DOWNLOADCOUNTS {
  int nFiles = 0;
  std::uint64_t nBytes = 0;

  // The size as the main window's status line shows it: KiB, cut to an int.
  int KiB() const;
};

// An entry taken for download, and the flag its requests watch: true while the entry is
// wanted and no stop came.
struct TAKENDOWNLOAD {
  FTPDOWNLOADITEM item;
  std::shared_ptr<const std::atomic<bool>> run;
};

class CCloudDownloadQueue {
public:
  // At most `maxDownloads` (at least 1) entries are downloaded at once, and at most
  // `maxUnpacking` (at least 1) more run beyond them, downloaded and being unpacked.
  explicit CCloudDownloadQueue(int maxDownloads = 1, int maxUnpacking = 1);

  // Appends a queued entry; false (nothing changes) when the node is already queued or being
  // downloaded, or after Stop.
  bool Add(const FTPDOWNLOADITEM& item);
  // Takes the queued or running entry of `node` out: a queued one is dropped, a running one
  // has its download cancelled. False when the node has no such entry.
  bool Remove(HTREEITEM node);

  // The workers' side. Waits until a queued entry may start (answers it, now running and
  // downloading) or Stop is called (nothing): fewer downloads than the limit run, fewer
  // running entries than both limits together, and neither its node runs nor its file downloads.
  std::optional<TAKENDOWNLOAD> TakeNextDownload();
  // The same without waiting: nothing when no entry may start now (or after Stop).
  std::optional<TAKENDOWNLOAD> TryTakeNextDownload();
  // The same, without the run flag; the flag of the entry taken last is CurrentRun.
  std::optional<FTPDOWNLOADITEM> TakeNext();
  // The download of the running entry `node` has ended; the entry stays running (its file
  // is unpacked) until Finish, and the next download may start.
  void Downloaded(HTREEITEM node);
  // The running entry has ended (downloaded, failed or cancelled): it leaves the queue and,
  // unless it was removed meanwhile, the counters. True when it was still wanted (not removed).
  // Without a node: the entry that runs first.
  bool Finish();
  bool Finish(HTREEITEM node);
  // The run flag of the entry taken last (false before any).
  const std::atomic<bool>& CurrentRun() const noexcept { return *m_pLastRun; }
  // Whether a queued entry waits (running ones not counted).
  bool HasQueued() const;

  // Ends the waits of TakeNext and cancels the running downloads; Add refuses from then on.
  void Stop();
  // Takes a Stop back: entries are added and taken again (the downloads it cancelled stay so).
  void Resume();

  DOWNLOADCOUNTS Counts() const;
  // Queued entries, the running ones included (tests).
  std::size_t Size() const;

private:
  struct ENTRY {
    FTPDOWNLOADITEM item;
    QString strLocalKey;  // the local file name in capitals
    bool bDownloading = false;
    std::shared_ptr<std::atomic<bool>> run;  // while running
  };
  // Whether `entry` must wait for a running entry.
  bool WaitsForRunning(const ENTRY& entry) const;
  // The first queued entry that may start now; end() when none.
  std::deque<ENTRY>::iterator StartableEntry();
  std::deque<ENTRY>::iterator RunningEntry(HTREEITEM node);
  // Starts the startable entry `it`; the lock is held.
  TAKENDOWNLOAD Start(std::deque<ENTRY>::iterator it);

  const int m_nMaxDownloads;
  const int m_nMaxUnpacking;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<ENTRY> m_items;  // running entries first, in the order they were taken
  DOWNLOADCOUNTS m_counts;
  int m_nRunning = 0;
  int m_nDownloading = 0;
  bool m_bStopped = false;
  std::shared_ptr<std::atomic<bool>> m_pLastRun = std::make_shared<std::atomic<bool>>(false);
};
