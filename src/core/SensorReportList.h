#pragma once
// A list of sensors, safe to use from several threads: the global registry is extended by
// device and file threads while the user-interface thread reads it. Every access takes the
// list's lock; readers get copies, so an entry read never changes under the reader.
// Entries keep the order in which they were added.
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/SensorReportItem.h"

class CSensorReportList {
public:
  CSensorReportList() = default;
  CSensorReportList(const CSensorReportList& other);
  CSensorReportList& operator=(const CSensorReportList& other);

  int GetSize() const;
  // A copy of entry i; nothing when i is outside the list.
  std::optional<SENSORREPORTITEM> GetAt(int i) const;
  // A copy of every entry, in order.
  std::vector<SENSORREPORTITEM> Snapshot() const;
  void RemoveAll();
  // Changes entry i in place under the lock (for example its warning flag); false when i is
  // outside the list.
  bool Modify(int i, const std::function<void(SENSORREPORTITEM&)>& change);

  // Runs `work` on the entries while holding the lock, for work that must see and change the
  // list in one step. `work` must not call back into this list.
  template <class F>
  decltype(auto) WithEntries(F&& work) {
    std::lock_guard lock(m_mutex);
    return std::forward<F>(work)(m_items);
  }
  template <class F>
  decltype(auto) WithEntries(F&& work) const {
    std::lock_guard lock(m_mutex);
    return std::forward<F>(work)(static_cast<const std::vector<SENSORREPORTITEM>&>(m_items));
  }

private:
  mutable std::mutex m_mutex;
  std::vector<SENSORREPORTITEM> m_items;
};
