#include "wearmonitor/CloudDownloadQueue.h"

#include <algorithm>

int DOWNLOADCOUNTS::KiB() const {
  const std::uint64_t kib = nBytes / 1024;
  return kib > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(kib);
}

bool CCloudDownloadQueue::Add(const FTPDOWNLOADITEM& item) {
  {
    std::lock_guard lock(m_lock);
    if (m_bStopped) return false;
    const bool present = std::any_of(m_items.begin(), m_items.end(), [&](const FTPDOWNLOADITEM& queued) {
      return queued.hItem == item.hItem && queued.nState != DOWNLOAD_REMOVED;
    });
    if (present) return false;
    FTPDOWNLOADITEM entry = item;
    entry.nState = DOWNLOAD_QUEUED;
    m_items.push_back(entry);
    m_counts.nFiles += 1;
    m_counts.nBytes += entry.nSize;
  }
  m_wake.notify_all();
  return true;
}

bool CCloudDownloadQueue::Remove(HTREEITEM node) {
  std::lock_guard lock(m_lock);
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (it->hItem != node || it->nState == DOWNLOAD_REMOVED) continue;
    m_counts.nFiles -= 1;
    m_counts.nBytes -= it->nSize;
    if (it->nState == DOWNLOAD_RUNNING) {
      it->nState = DOWNLOAD_REMOVED;  // the worker finishes it
      if (m_hDownloading == node) m_bCurrentRun = false;
    } else {
      m_items.erase(it);
    }
    return true;
  }
  return false;
}

std::optional<FTPDOWNLOADITEM> CCloudDownloadQueue::TakeNext() {
  std::unique_lock lock(m_lock);
  // Running entries stand first: the next queued one is behind them.
  m_wake.wait(lock, [this] {
    return m_bStopped || (m_hDownloading == 0 && m_nRunning < 2 && m_items.size() > static_cast<std::size_t>(m_nRunning));
  });
  if (m_bStopped) return std::nullopt;
  FTPDOWNLOADITEM& next = m_items[static_cast<std::size_t>(m_nRunning)];
  next.nState = DOWNLOAD_RUNNING;
  ++m_nRunning;
  m_hDownloading = next.hItem;
  m_bCurrentRun = true;
  return next;
}

void CCloudDownloadQueue::Downloaded(HTREEITEM node) {
  {
    std::lock_guard lock(m_lock);
    if (m_hDownloading != node) return;
    m_hDownloading = 0;
    m_bCurrentRun = false;
  }
  m_wake.notify_all();
}

bool CCloudDownloadQueue::Finish() {
  HTREEITEM node = 0;
  {
    std::lock_guard lock(m_lock);
    if (m_nRunning == 0) return false;
    node = m_items.front().hItem;
  }
  return Finish(node);
}

bool CCloudDownloadQueue::Finish(HTREEITEM node) {
  bool wanted = false;
  {
    std::lock_guard lock(m_lock);
    const auto running = m_items.begin() + m_nRunning;
    const auto it = std::find_if(m_items.begin(), running, [&](const FTPDOWNLOADITEM& item) { return item.hItem == node; });
    if (it == running) return false;
    const FTPDOWNLOADITEM done = *it;
    m_items.erase(it);
    --m_nRunning;
    if (m_hDownloading == node) {
      m_hDownloading = 0;
      m_bCurrentRun = false;
    }
    wanted = done.nState != DOWNLOAD_REMOVED;
    if (wanted) {
      m_counts.nFiles -= 1;
      m_counts.nBytes -= done.nSize;
    }
  }
  m_wake.notify_all();
  return wanted;
}

void CCloudDownloadQueue::Stop() {
  {
    std::lock_guard lock(m_lock);
    m_bStopped = true;
    m_bCurrentRun = false;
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
