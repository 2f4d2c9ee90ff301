#pragma once
// One measurement entry of the project tree: the measurement's file or folder, its kind,
// the node that shows it and, for a file only listed in the cloud, its size there.
// A plain value: a copy copies all four fields.
#include <QString>

#include <cstdint>

// A node of the project tree. Every node gets an id of its own that is never given to
// another node, also after the node is deleted; 0 is no node.
using HTREEITEM = std::uint64_t;

struct PROJECTMEASLISTITEM {
  // Full path of the measurement's file or folder; for an escalator set (kind 12) the set's
  // header file (set folder + "/PROJDATA.TML"); for a cloud entry (kind 19) the file name as
  // the cloud lists it.
  QString path;
  int kind = 0;          // the MEASKIND; 0 in the empty entry
  HTREEITEM hItem = 0;   // the node that shows the entry; 0 in the empty entry
  std::uint64_t size = 0;  // size in bytes as the cloud lists it (kind 19); 0 for files on disk

  friend bool operator==(const PROJECTMEASLISTITEM&, const PROJECTMEASLISTITEM&) = default;
};
