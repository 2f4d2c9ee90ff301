#pragma once
// Measurement kinds: which device or test a measurement comes from, which project folder
// holds it, which file class reads it and which view or report opens it. The same code is
// the item data of a project's kind folder nodes in the project tree, the kind of a tree
// measurement entry, the kind of a measurement reference and the chart type of the chart
// window.
//
// Item data of the project tree's nodes (one 32-bit value per node):
//   project (root) node   DataID | PROJECT_ITEM_FLAG
//   kind folder node      its MEASKIND (2..24)
//   measurement node      MEAS_ITEM_FLAG | index of its entry in the tree's measurement list
// The two flags do not overlap as long as DataIDs and list indices stay below 65,536.
#include <QString>

#include <cstdint>

enum MEASKIND : int {
  MEASKIND_LOAD_GROUP = 2,       // group node of the load measurements (item data only)
  MEASKIND_LOAD_SINGLE = 3,      // single rope weights of the load device
  MEASKIND_LOAD_ADJUST = 4,      // rope tensioning
  MEASKIND_LOAD_BALANCE = 5,     // counterweight balancing
  MEASKIND_LOAD_MEAS = 6,        // continuous load recording
  MEASKIND_RIDE = 7,             // ride acceleration recording
  MEASKIND_SOUND = 8,            // sound level recording
  MEASKIND_NADR = 9,             // inspection-system test set (a folder)
  // 10 is not assigned.
  MEASKIND_CALDRIX = 11,         // lift inspection measuring device file (*.yxr, *.cal)
  MEASKIND_ESCALATOR = 12,       // escalator measurement set (a folder)
  MEASKIND_ESC_HANDRAIL = 13,    // handrail recording of a set
  MEASKIND_ESC_STEPS = 14,       // step recording of a set
  MEASKIND_ESC_SOUND = 15,       // sound file of a set
  MEASKIND_FORCE = 16,           // force recording
  MEASKIND_OSTREL = 17,          // wear-monitoring file on disk
  MEASKIND_OSTREL_DAY = 18,      // day group of wear-monitoring files (item data only)
  MEASKIND_OSTREL_REMOTE = 19,   // wear-monitoring file listed in the cloud, not downloaded
  MEASKIND_LOAD_TRACTION = 20,   // traction measurement
  MEASKIND_FENWYN = 21,          // ride-analysis device recording
  // 22 is no tree kind; the ride view marks an older lift-ride recording with it.
  MEASKIND_BUFFER = 23,          // buffer simulation
  MEASKIND_LOAD_COMBPLATE = 24,  // comb-plate measurement
};

// Set in the item data of every project node; the rest of the item data is the DataID.
inline constexpr std::uint32_t PROJECT_ITEM_FLAG = 0x0F000000;
// Set in the item data of every measurement node; the rest is the entry's list index.
inline constexpr std::uint32_t MEAS_ITEM_FLAG = 0x00FF0000;
// Entries a tree can index below MEAS_ITEM_FLAG.
inline constexpr int kMaxMeasListEntries = 0x10000;

// The item data of the project node of DataID.
inline constexpr std::uint32_t ProjectItemData(int DataID) {
  return static_cast<std::uint32_t>(DataID) | PROJECT_ITEM_FLAG;
}
// The DataID a node's item data names: the data minus PROJECT_ITEM_FLAG when any bit of the
// flag is set, else -1.
inline constexpr int DataIDOfItemData(std::uint32_t data) {
  return (data & PROJECT_ITEM_FLAG) != 0 ? static_cast<int>(data - PROJECT_ITEM_FLAG) : -1;
}
// Whether a node's item data marks a measurement node.
inline constexpr bool IsMeasItemData(std::uint32_t data) { return (data & MEAS_ITEM_FLAG) != 0; }

// A kind that a measurement node can have: 3..24 except 10, 18 and 22.
bool IsMeasurementKind(int kind);

// One row of the kind table.
struct MEASKINDINFO {
  int kind;
  const char* name;        // the enumerator's name
  // Folder of the kind's files below the project folder, '/'-separated; for kinds 13 to 15
  // below an escalator set's folder. Null for kinds without a folder of their own.
  const char* folder;
  int folderTextId;        // UI string id of the kind folder node's text; 0 when literal or none
  const char* folderText;  // literal text of the kind folder node, or null
  int folderImage;         // image index of the kind folder node; -1 when there is no such node
};

// The image of a project node in the page's list: 1 for an escalator, 0 for a lift.
inline constexpr int ProjectNodeImage(int installationType) { return installationType == 1 ? 1 : 0; }

// The row of `kind`, or null for a value that is no MEASKIND.
const MEASKINDINFO* FindMeasKind(int kind);
// Text of the kind folder node of `kind` (the UI string or the literal name); empty when the
// kind has no folder node.
QString MeasKindFolderText(int kind);
