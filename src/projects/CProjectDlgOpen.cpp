// The project page's answer to a double-click (or the Open command) on a node of its tree:
// the load device's measurements print their reports, every other measurement is asked of the
// main window to open in the view of its kind.
#include "core/LanguageStrings.h"
#include "platform/CWaitCursor.h"
#include "platform/Messaging.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectTable.h"
#include "projects/ChartPrintRequest.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasurementRef.h"
#include "projects/ProjectPageCommands.h"
#include "projects/TreeOpenRoute.h"

namespace {

// The first column of a node's text; empty for no node.
QString OpenNodeCaption(const CCustomTreeChildCtrl& tree, HTREEITEM node) {
  return node != 0 ? tree.GetItemText(node).section(QLatin1Char('\t'), 0, 0) : QString();
}

}  // namespace

LRESULT CProjectDlg::OnOpenTreeItem(WPARAM wParam, LPARAM lParam) {
  const auto item = static_cast<HTREEITEM>(lParam);
  if (item == 0) return 0;
  CCustomTreeChildCtrl& tree = Tree();
  const PROJECTMEASLISTITEM entry = tree.GetMeasListItem(item);
  if (entry.path.isEmpty()) return 0;  // project and kind folder nodes open nothing

  TREEOPENNODE node;
  node.kind = entry.kind;
  node.path = entry.path;
  node.text = OpenNodeCaption(tree, item);
  const HTREEITEM parent = tree.GetParentItem(item);
  node.parentText = OpenNodeCaption(tree, parent);
  node.grandparentText = parent != 0 ? OpenNodeCaption(tree, tree.GetParentItem(parent)) : QString();
  HTREEITEM top = item;
  while (const HTREEITEM up = tree.GetParentItem(top)) top = up;
  node.topText = OpenNodeCaption(tree, top);
  const TREEOPENROUTE route = RouteTreeOpen(node);

  if (route.action == TREEOPENACTION::QueueCloud) {
    PostMessage(this, WM_OSTREL_QUEUE_ADD, wParam, lParam);
    return 0;
  }
  if (route.action == TREEOPENACTION::None) return 0;
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectRecord(m_db, DataIdOf(static_cast<LPARAM>(wParam)), record)) return 0;

  CWaitCursor wait;
  if (route.action == TREEOPENACTION::PrintReport) {
    if (!PrintLoadReportRequest(route.reportId, entry.kind, record, entry.path, QString(), LoadReportPrinter()))
      ShowPageError(this, UiTextOfId(1232).arg(route.reportId));
    return 0;
  }
  MEASUREMENTREF ref;
  ref.path = entry.path;
  ref.projectName = route.projectName;
  ref.measName = route.measName;
  ref.kind = route.requestKind;
  ref.project = record;
  PostMessage(MainWindow(), route.message, route.itemInWParam ? static_cast<WPARAM>(item) : 0, 0,
              MakeMessagePayload(std::move(ref)));
  return 0;
}
