#pragma once
// What a double-click (or the Open command) on a node of the project tree does, decided by the
// node's measurement kind: print the measurement's load report, ask the main window to open the
// view of that kind, or queue a cloud-listed wear-monitoring file for download.
#include <QString>

enum class TREEOPENACTION {
  None,         // folders, project nodes and kinds without a view
  PrintReport,  // a load-measurement report, printed at once
  OpenView,     // an open request to the main window
  QueueCloud,   // WM_OSTREL_QUEUE_ADD to the project page itself
};

// The texts of the node and its ancestors, first column only; empty where there is none.
struct TREEOPENNODE {
  int kind = 0;
  QString path;         // the measurement entry's path; empty for folders and projects
  QString text;         // the node's own text
  QString parentText;
  QString grandparentText;
  QString topText;      // the topmost ancestor (the project node), or the node's own text
};

struct TREEOPENROUTE {
  TREEOPENACTION action = TREEOPENACTION::None;
  int reportId = 0;          // PrintReport: the report template
  unsigned message = 0;      // OpenView: the open message
  bool itemInWParam = false; // OpenView: wParam carries the tree item (else 0)
  int requestKind = 0;       // OpenView: the request's kind
  QString measName;          // OpenView: the request's measurement name
  QString projectName;       // OpenView: the request's project name
};

// The route of a node; None for an empty path.
TREEOPENROUTE RouteTreeOpen(const TREEOPENNODE& node);

// The report template of a load-measurement kind (3, 4, 5, 20, 24); 0 for any other kind.
int LoadReportTemplateOfKind(int kind);
