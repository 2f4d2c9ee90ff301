/*
 * Holds one mutex across each vector access and hands out copies, since a later push_back may move
 * the entries and leave references dangling.
 */
#include "pages/VR3MEASLISTITEM.h"

size_t CVR3MeasItems::Append(const VR3MEASLISTITEM& item) {
  std::lock_guard lock(m_lock);
  m_items.push_back(item);
  return m_items.size() - 1;
}

size_t CVR3MeasItems::Count() const {
  std::lock_guard lock(m_lock);
  return m_items.size();
}

std::optional<VR3MEASLISTITEM> CVR3MeasItems::At(size_t index) const {
  std::lock_guard lock(m_lock);
  if (index >= m_items.size()) return std::nullopt;
  return m_items[index];
}

bool CVR3MeasItems::Update(size_t index, const std::function<void(VR3MEASLISTITEM&)>& change) {
  std::lock_guard lock(m_lock);
  if (index >= m_items.size()) return false;
  // The callback runs with the non-recursive lock held, so it must not call this list again, which
  // would deadlock.
  change(m_items[index]);
  return true;
}

void CVR3MeasItems::Clear() {
  std::lock_guard lock(m_lock);
  m_items.clear();
}
