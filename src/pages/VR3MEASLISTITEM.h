#pragma once
// The measurements found on the acceleration device during one connection, and the list
// that the page's user-interface thread and its connection worker share.
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// One measurement stored on the device; list rows carry the entry's index as item data.
struct VR3MEASLISTITEM {
  QString Folder;             // the device's folder of the file; always "TML"
  QString FileName;           // the name the device's listing gives
  uint32_t Size = 0;          // bytes, as the device reports them
  bool Downloaded = false;    // the whole file is in the temporary folder
  bool Downloading = false;   // the worker is downloading it now
  bool DeleteMarked = false;  // the worker is to delete it on the device
  bool Deleted = false;       // the worker deleted it on the device
  QString LocalName;          // the name in the temporary folder; equal to FileName
  int32_t Positioning = 0;    // escalator sensor place: 0 none, 1 handrail, 2 steps
  QString MovedTo;            // where it was moved into a project; empty while it was not
};

// The entries of one connection. The worker appends and updates entries while the page
// reads them and marks them for deletion; every access takes the list's lock, so each
// side sees whole entries. Entries are never removed until the connection ends.
class CVR3MeasItems {
public:
  // Appends `item`; its index.
  size_t Append(const VR3MEASLISTITEM& item);
  size_t Count() const;
  // A copy of entry `index`; nothing for an index outside the list.
  std::optional<VR3MEASLISTITEM> At(size_t index) const;
  // Changes entry `index` under the lock; false for an index outside the list.
  bool Update(size_t index, const std::function<void(VR3MEASLISTITEM&)>& change);
  void Clear();

private:
  mutable std::mutex m_lock;
  std::vector<VR3MEASLISTITEM> m_items;
};
