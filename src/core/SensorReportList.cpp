/*
 * Implements the sensor list's locking: the methods take the mutex themselves and return copies,
 * so an index based on an earlier GetSize may be out of date and is checked again under the lock.
 */
#include "core/SensorReportList.h"

CSensorReportList::CSensorReportList(const CSensorReportList& other) : m_items(other.Snapshot()) {}

CSensorReportList& CSensorReportList::operator=(const CSensorReportList& other) {
  if (this != &other) {
    // Copied before this list is locked, so the two mutexes are never held together and lists
    // assigned to each other cannot deadlock.
    std::vector<SENSORREPORTITEM> items = other.Snapshot();
    std::lock_guard lock(m_mutex);
    m_items = std::move(items);
  }
  return *this;
}

int CSensorReportList::GetSize() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_items.size());
}

std::optional<SENSORREPORTITEM> CSensorReportList::GetAt(int i) const {
  std::lock_guard lock(m_mutex);
  if (i < 0 || i >= static_cast<int>(m_items.size())) return std::nullopt;
  return m_items[static_cast<size_t>(i)];
}

std::vector<SENSORREPORTITEM> CSensorReportList::Snapshot() const {
  std::lock_guard lock(m_mutex);
  return m_items;
}

void CSensorReportList::RemoveAll() {
  std::lock_guard lock(m_mutex);
  m_items.clear();
}

bool CSensorReportList::Modify(int i, const std::function<void(SENSORREPORTITEM&)>& change) {
  std::lock_guard lock(m_mutex);
  if (i < 0 || i >= static_cast<int>(m_items.size())) return false;
  // The mutex is not recursive: `change` must not call this list.
  change(m_items[static_cast<size_t>(i)]);
  return true;
}
