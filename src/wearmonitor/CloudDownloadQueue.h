#pragma once
// The download queue of the project page's cloud files: entries queued from the project tree
// on the user-interface thread and worked off in order. One download runs at a time; a
// downloaded entry may stay running while it is unpacked, and the next download starts
// meanwhile (at most two entries run). One lock guards the entries, their states and the
// counters, so every thread may use it at any time.
//
// The counters always describe the entries that are queued or being downloaded: an entry
// leaves them exactly once, whether it is taken out by the user (also while it is being
// downloaded, which cancels that download), finished or failed.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

class CCloudDownloadQueue {
public:
  // Appends a queued entry; false (nothing changes) when the node is already queued or being
  // downloaded, or after Stop.
  bool Add(const FTPDOWNLOADITEM& item);
  // Takes the queued or running entry of `node` out: a queued one is dropped, a running one
  // has its download cancelled. False when the node has no such entry.
  bool Remove(HTREEITEM node);

  // The worker's side. Waits until an entry is queued and no download runs (answers the
  // entry, now running and downloading) or Stop is called (nothing). With an entry still
  // being unpacked, it also waits until that one has finished.
  std::optional<FTPDOWNLOADITEM> TakeNext();
  // The download of the running entry `node` has ended; the entry stays running (its file
  // is unpacked) until Finish, and the next download may start.
  void Downloaded(HTREEITEM node);
  // The running entry has ended (downloaded, failed or cancelled): it leaves the queue and,
  // unless it was removed meanwhile, the counters. True when it was still wanted (not removed).
  // Without a node: the entry that runs first.
  bool Finish();
  bool Finish(HTREEITEM node);
  // While the downloading entry is wanted and no stop came; the download's requests watch it.
  const std::atomic<bool>& CurrentRun() const noexcept { return m_bCurrentRun; }

  // Ends the wait of TakeNext and cancels the running download; Add refuses from then on.
  void Stop();

  DOWNLOADCOUNTS Counts() const;
  // Queued entries, the running one included (tests).
  std::size_t Size() const;

private:
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<FTPDOWNLOADITEM> m_items;  // running entries first, in the order they were taken
  DOWNLOADCOUNTS m_counts;
  int m_nRunning = 0;
  HTREEITEM m_hDownloading = 0;  // the entry being downloaded; 0: none
  bool m_bStopped = false;
  std::atomic<bool> m_bCurrentRun{false};
};
