#pragma once
// The entries of the project tree's context menu: which commands a node offers, top to
// bottom, by what the node is (a project, a measurement of a kind, a kind folder).
// The tree shows them and carries out the chosen command.
#include <QString>

#include <cstdint>
#include <vector>

enum class TREECMD {
  // project node
  NewMeasurement,   // post WM_OPEN_ONLINE_MEAS
  ForceMeasurement, // post WM_OPEN_FORCE
  ExportProject,    // post WM_EXPORT_PROJECT
  BatchProcessing,  // post WM_OPEN_BATCH
  DeleteProject,    // post WM_TREE_DELETE_PROJECT
  // measurement node
  Open,             // post WM_TREE_OPEN_ITEM
  Delete,           // ask, then delete the node and the measurement's files
  Export,           // export the one measurement
  EditComment,      // post WM_EDIT_MEAS_COMMENT
  Rename,           // rename an inspection test set
  DownloadFile,     // post WM_OSTREL_QUEUE_ADD for the node
  CancelDownload,   // post WM_OSTREL_QUEUE_REMOVE for the node
  // kind folder node
  Import,           // import files into the folder
  ExportAll,        // export every ride recording of the project
  CreateHydraulicTest,  // post WM_OPEN_NADR_HYD_VIEW
  OnlineSettings,   // post WM_OSTREL_SETTINGS
  ReadFileList,     // post WM_OSTREL_FILE_LIST
  DownloadAll,      // WM_OSTREL_QUEUE_ADD for every cloud entry below the folder
  CancelAll,        // WM_OSTREL_QUEUE_REMOVE for every cloud entry below the folder
  GenerateReport,   // post WM_OPEN_OSTREL_REPORT
  SensorStatus,     // post WM_OSTREL_STATUS_REFRESH
  DeleteDayGroup,   // ask, then delete the downloaded wear-monitoring files below the group
};

struct TREEMENUENTRY {
  TREECMD cmd;
  int textId;         // UI string id of the entry's text; 0 when the text is literal
  const char* text;   // the built-in text
  // The text in the language chosen at start-up.
  QString Text() const;
  friend bool operator==(const TREEMENUENTRY& a, const TREEMENUENTRY& b) { return a.cmd == b.cmd; }
};

// A project node: its menu only when its item data carries PROJECT_ITEM_FLAG and names a
// DataID other than -1.
std::vector<TREEMENUENTRY> ProjectNodeMenu(std::uint32_t itemData);
// A measurement node of `kind`.
std::vector<TREEMENUENTRY> MeasurementNodeMenu(int kind);
// A kind folder node whose item data is `kind`.
std::vector<TREEMENUENTRY> FolderNodeMenu(int kind);

// The menu of a node: `isRoot` for a project node; `measKind` is the kind of the node's
// measurement entry when it has one, else 0; `itemData` the node's item data.
std::vector<TREEMENUENTRY> TreeNodeMenu(bool isRoot, std::uint32_t itemData, int measKind);
