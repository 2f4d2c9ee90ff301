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
      m_bCurrentRun = false;
    } else {
      m_items.erase(it);
    }
    return true;
  }
  return false;
}

std::optional<FTPDOWNLOADITEM> CCloudDownloadQueue::TakeNext() {
  std::unique_lock lock(m_lock);
  m_wake.wait(lock, [this] { return m_bStopped || (!m_bRunning && !m_items.empty()); });
  if (m_bStopped) return std::nullopt;
  m_bRunning = true;
  m_items.front().nState = DOWNLOAD_RUNNING;
  m_bCurrentRun = true;
  return m_items.front();
}

bool CCloudDownloadQueue::Finish() {
  std::lock_guard lock(m_lock);
  if (!m_bRunning || m_items.empty()) return false;
  const FTPDOWNLOADITEM done = m_items.front();
  m_items.pop_front();
  m_bRunning = false;
  m_bCurrentRun = false;
  if (done.nState == DOWNLOAD_REMOVED) return false;
  m_counts.nFiles -= 1;
  m_counts.nBytes -= done.nSize;
  return true;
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
