#pragma once
// The handles a layer has handed out and not taken back yet. Every call checks its handle
// here first, so that a closed or made-up handle is refused instead of followed.
// Handles still open when the program ends are left alone: the system access below them
// may already be shut down by then.
#include <memory>
#include <mutex>
#include <unordered_set>

template <class T>
class COpenHandleSet {
public:
  // Takes the object; its address is the handle.
  T* Insert(std::unique_ptr<T> object) {
    T* handle = object.release();
    std::lock_guard lock(m_lock);
    m_handles.insert(handle);
    return handle;
  }
  // Destroys the object of an open handle; false when the handle is not open.
  bool Erase(T* handle) {
    {
      std::lock_guard lock(m_lock);
      if (!m_handles.erase(handle)) return false;
    }
    delete handle;
    return true;
  }
  // The object of an open handle, or null.
  T* Find(T* handle) const {
    std::lock_guard lock(m_lock);
    return m_handles.count(handle) ? handle : nullptr;
  }

private:
  mutable std::mutex m_lock;
  std::unordered_set<T*> m_handles;
};
