/*
 * Hands queued files to download workers and keeps their totals, all under one lock. The running
 * count splits the entry list: that many entries at the front run, the rest wait. An entry is
 * added, started (which moves it to the end of the front part), optionally reported as downloaded
 * to free its download slot while it still runs, and then finished, which erases it.
 */
#include "wearmonitor/CloudDownloadQueue.h"

#include <algorithm>

// Rounds down, so 1535 bytes give 1; from 2 TiB on the result stays at INT32_MAX.
int DOWNLOADCOUNTS::KiB() const {
  const std::uint64_t kib = nBytes / 1024;
  return kib > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(kib);
}

namespace {
// The name a listed file is downloaded under, in capitals: its part after the last "/", NULs
// at the end dropped. Names the download refuses give some key as well; they only wait.
QString DownloadFileKey(const QString& listedName) {
  QString name = listedName.section(QLatin1Char('/'), -1);
  while (name.endsWith(QChar(0))) name.chop(1);
  return name.toUpper();
}
}  // namespace

// A download limit of 0 would let no entry start and leave the workers waiting.
CCloudDownloadQueue::CCloudDownloadQueue(int maxDownloads, int maxUnpacking)
    : m_nMaxDownloads(std::max(1, maxDownloads)), m_nMaxUnpacking(std::max(1, maxUnpacking)) {}

bool CCloudDownloadQueue::Add(const FTPDOWNLOADITEM& item) {
  {
    std::lock_guard lock(m_lock);
    if (m_bStopped) return false;
    // A removed entry whose worker has not finished does not count, so its node can be queued
    // again; the new entry then waits for the old one to finish.
    const bool present = std::any_of(m_items.begin(), m_items.end(), [&](const ENTRY& queued) {
      return queued.item.hItem == item.hItem && queued.item.nState != DOWNLOAD_REMOVED;
    });
    if (present) return false;
    ENTRY entry{item, DownloadFileKey(item.strFileName), false, nullptr};
    entry.item.nState = DOWNLOAD_QUEUED;
    m_items.push_back(std::move(entry));
    m_counts.nFiles += 1;
    m_counts.nBytes += item.nSize;
  }
  m_wake.notify_all();
  return true;
}

// No wake-up is needed: dropping a queued entry frees no slot, and a cancelled one keeps its slot
// until its worker reports back.
bool CCloudDownloadQueue::Remove(HTREEITEM node) {
  std::lock_guard lock(m_lock);
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (it->item.hItem != node || it->item.nState == DOWNLOAD_REMOVED) continue;
    m_counts.nFiles -= 1;
    m_counts.nBytes -= it->item.nSize;
    if (it->item.nState == DOWNLOAD_RUNNING) {
      // Erasing it here would put the running counts out of step with the front of the list. The
      // totals are already reduced, so Finish leaves them alone.
      it->item.nState = DOWNLOAD_REMOVED;  // its worker finishes it
      *it->run = false;
    } else {
      m_items.erase(it);
    }
    return true;
  }
  return false;
}

std::deque<CCloudDownloadQueue::ENTRY>::iterator CCloudDownloadQueue::RunningEntry(HTREEITEM node) {
  const auto running = m_items.begin() + m_nRunning;
  const auto it = std::find_if(m_items.begin(), running, [&](const ENTRY& entry) { return entry.item.hItem == node; });
  return it == running ? m_items.end() : it;
}

// An entry that must wait is passed over, so a later one may start before it. With limits 2 and 1,
// three entries may run, but a start needs fewer than two downloading.
std::deque<CCloudDownloadQueue::ENTRY>::iterator CCloudDownloadQueue::StartableEntry() {
  // Entries beyond the downloads may run while they are unpacked, up to their own limit.
  if (m_nDownloading >= m_nMaxDownloads || m_nRunning >= m_nMaxDownloads + m_nMaxUnpacking) return m_items.end();
  return std::find_if(m_items.begin() + m_nRunning, m_items.end(), [&](const ENTRY& entry) { return !WaitsForRunning(entry); });
}

// The node blocks until the running entry is finished, the file name only while it downloads.
bool CCloudDownloadQueue::WaitsForRunning(const ENTRY& entry) const {
  return std::any_of(m_items.begin(), m_items.begin() + m_nRunning, [&](const ENTRY& running) {
    return running.item.hItem == entry.item.hItem || (running.bDownloading && running.strLocalKey == entry.strLocalKey);
  });
}

std::optional<TAKENDOWNLOAD> CCloudDownloadQueue::TakeNextDownload() {
  std::unique_lock lock(m_lock);
  m_wake.wait(lock, [this] { return m_bStopped || StartableEntry() != m_items.end(); });
  if (m_bStopped) return std::nullopt;
  // The lock has been held since the wait ended, so this second search finds an entry too.
  return Start(StartableEntry());
}

std::optional<TAKENDOWNLOAD> CCloudDownloadQueue::TryTakeNextDownload() {
  std::lock_guard lock(m_lock);
  const auto it = StartableEntry();
  if (m_bStopped || it == m_items.end()) return std::nullopt;
  return Start(it);
}

// With A and B running and C, D, E queued, starting D gives A, B, D, C, E. Each start makes a new
// flag, so an earlier cancellation cannot reach it.
TAKENDOWNLOAD CCloudDownloadQueue::Start(std::deque<ENTRY>::iterator it) {
  // Running entries stand first: the started one moves behind them.
  ENTRY entry = std::move(*it);
  m_items.erase(it);
  entry.item.nState = DOWNLOAD_RUNNING;
  entry.bDownloading = true;
  entry.run = std::make_shared<std::atomic<bool>>(true);
  m_pLastRun = entry.run;
  m_items.insert(m_items.begin() + m_nRunning, entry);
  ++m_nRunning;
  ++m_nDownloading;
  return TAKENDOWNLOAD{entry.item, entry.run};
}

std::optional<FTPDOWNLOADITEM> CCloudDownloadQueue::TakeNext() {
  std::optional<TAKENDOWNLOAD> taken = TakeNextDownload();
  if (!taken) return std::nullopt;
  return taken->item;
}

void CCloudDownloadQueue::Downloaded(HTREEITEM node) {
  {
    std::lock_guard lock(m_lock);
    const auto it = RunningEntry(node);
    // A repeated call must not lower the download count twice.
    if (it == m_items.end() || !it->bDownloading) return;
    it->bDownloading = false;
    *it->run = false;
    --m_nDownloading;
  }
  m_wake.notify_all();
}

// The lock is released before the other Finish takes it, as std::mutex is not recursive.
bool CCloudDownloadQueue::Finish() {
  HTREEITEM node = 0;
  {
    std::lock_guard lock(m_lock);
    if (m_nRunning == 0) return false;
    node = m_items.front().item.hItem;
  }
  return Finish(node);
}

bool CCloudDownloadQueue::Finish(HTREEITEM node) {
  bool wanted = false;
  {
    std::lock_guard lock(m_lock);
    const auto it = RunningEntry(node);
    if (it == m_items.end()) return false;
    const ENTRY done = *it;
    m_items.erase(it);
    --m_nRunning;
    // After Downloaded the slot has already been given back.
    if (done.bDownloading) {
      --m_nDownloading;
      *done.run = false;
    }
    wanted = done.item.nState != DOWNLOAD_REMOVED;
    if (wanted) {
      m_counts.nFiles -= 1;
      m_counts.nBytes -= done.item.nSize;
    }
  }
  m_wake.notify_all();
  return wanted;
}

bool CCloudDownloadQueue::HasQueued() const {
  std::lock_guard lock(m_lock);
  return m_items.size() > static_cast<std::size_t>(m_nRunning);
}

void CCloudDownloadQueue::Stop() {
  {
    std::lock_guard lock(m_lock);
    m_bStopped = true;
    // Queued entries have no flag yet, so the loop ends with the running ones.
    for (auto it = m_items.begin(); it != m_items.begin() + m_nRunning; ++it) *it->run = false;
  }
  m_wake.notify_all();
}

void CCloudDownloadQueue::Resume() {
  {
    std::lock_guard lock(m_lock);
    m_bStopped = false;
  }
  m_wake.notify_all();
}

DOWNLOADCOUNTS CCloudDownloadQueue::Counts() const {
  std::lock_guard lock(m_lock);
  return m_counts;
}

std::size_t CCloudDownloadQueue::Size() const {
  std::lock_guard lock(m_lock);
  return m_items.size();
}
