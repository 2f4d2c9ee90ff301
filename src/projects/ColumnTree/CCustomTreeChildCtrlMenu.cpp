// The tree's context menu: the entries of the clicked node and their commands.
#include <QContextMenuEvent>
#include <QMenu>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"

namespace {
// UI strings of the delete question.
constexpr int kTextDeleteQuestion = 150;
constexpr int kTextQuestion = 149;
}  // namespace

void CCustomTreeChildCtrl::contextMenuEvent(QContextMenuEvent* event) {
  // Accepted before any test, so that a click which opens no menu isn't passed on to the parent
  // widget.
  event->accept();
  const QPoint point = event->pos();
  if (!HitsItemLabel(point)) return;
  QTreeWidgetItem* item = itemAt(point);
  if (item == nullptr) return;
  const HTREEITEM node = NodeOf(item);
  const PROJECTMEASLISTITEM entry = GetMeasListItem(node);
  // The clicked row becomes the selected one, so that calls working on the selection, such as
  // GetSelectedProjectID, refer to the node of the menu.
  setCurrentItem(item);
  // The choice of entries depends on whether the node is at the top level, on its item data and on
  // its measurement kind, which is 0 for a node without a list entry.
  const std::vector<TREEMENUENTRY> entries =
      TreeNodeMenu(item->parent() == nullptr, GetItemData(node), entry.hItem != 0 ? entry.kind : 0);
  if (entries.empty()) return;
  int chosen = -1;
  // A chooser that is set replaces the popup and returns an index into the entries; a negative
  // index means that nothing was chosen.
  if (m_menuChooser) {
    chosen = m_menuChooser(entries);
  } else {
    QMenu menu(this);
    // Each action carries its index, because exec returns the action and not its position. A
    // dismissed menu returns null and leaves chosen at -1.
    for (std::size_t i = 0; i < entries.size(); ++i) menu.addAction(entries[i].Text())->setData(static_cast<int>(i));
    if (QAction* action = menu.exec(event->globalPos())) chosen = action->data().toInt();
  }
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return;
  RunMenuCommand(entries[static_cast<std::size_t>(chosen)].cmd, node);
}

// Project commands act on the top-level node above the clicked one, the others on the clicked node
// itself. DataID is the project's in both cases.
void CCustomTreeChildCtrl::RunMenuCommand(TREECMD cmd, HTREEITEM node) {
  const HTREEITEM project = GetProjectOfItem(node);
  const int DataID = GetProjectIdOfItem(project);
  const PROJECTMEASLISTITEM entry = GetMeasListItem(node);
  QObject* page = MessageTarget();
  // Requests to the page: the project's messages carry the DataID in lParam, the
  // measurement's and the batch request in wParam.
  auto postNodeFirst = [&](unsigned message, HTREEITEM which) {
    // For DataID 7 the node goes into wParam and 7 into lParam; postIdFirst swaps the two. A
    // message sent through the wrong helper would make the page take a handle for an ID.
    PostMessage(page, message, static_cast<WPARAM>(which), static_cast<LPARAM>(DataID));
  };
  auto postIdFirst = [&](unsigned message, HTREEITEM which) {
    PostMessage(page, message, static_cast<WPARAM>(DataID), static_cast<LPARAM>(which));
  };
  switch (cmd) {
    case TREECMD::NewMeasurement: postNodeFirst(WM_OPEN_ONLINE_MEAS, project); break;
    case TREECMD::ForceMeasurement: postNodeFirst(WM_OPEN_FORCE, project); break;
    case TREECMD::ExportProject: postNodeFirst(WM_EXPORT_PROJECT, project); break;
    case TREECMD::BatchProcessing: postIdFirst(WM_OPEN_BATCH, project); break;
    case TREECMD::DeleteProject: postNodeFirst(WM_TREE_DELETE_PROJECT, project); break;
    case TREECMD::Open: postIdFirst(WM_TREE_OPEN_ITEM, node); break;
    case TREECMD::Delete:
      if (entry.hItem != 0) DeleteSelectedMeasurement(node, entry);
      break;
    case TREECMD::EditComment: postIdFirst(WM_EDIT_MEAS_COMMENT, node); break;
    // The same message and parameter order as WalkOstrel posts for each file of a group, so the
    // receiver needs no separate case.
    case TREECMD::DownloadFile: postIdFirst(WM_OSTREL_QUEUE_ADD, node); break;
    case TREECMD::CancelDownload: postIdFirst(WM_OSTREL_QUEUE_REMOVE, node); break;
    case TREECMD::CreateHydraulicTest: postNodeFirst(WM_OPEN_NADR_HYD_VIEW, node); break;
    case TREECMD::OnlineSettings: postNodeFirst(WM_OSTREL_SETTINGS, node); break;
    case TREECMD::ReadFileList: postNodeFirst(WM_OSTREL_FILE_LIST, node); break;
    case TREECMD::GenerateReport: postNodeFirst(WM_OPEN_OSTREL_REPORT, node); break;
    case TREECMD::SensorStatus: postNodeFirst(WM_OSTREL_STATUS_REFRESH, node); break;
    case TREECMD::DownloadAll: QueueOstrelDownloads(node, DataID); break;
    case TREECMD::CancelAll: CancelOstrelDownloads(node, DataID); break;
    case TREECMD::DeleteDayGroup:
      // No, Cancel and a closed question all keep the files. After Yes, DeleteOstrelFiles removes
      // files from the disk and not just rows from the tree.
      if (ShowMessageBox(this, UiTextOfId(kTextDeleteQuestion), UiTextOfId(kTextQuestion),
                         MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES)
        DeleteOstrelFiles(node, DataID);
      break;
    case TREECMD::Export:
    case TREECMD::Rename:
    case TREECMD::Import:
    case TREECMD::ExportAll:
      // These four are left to the callback, which also receives the list entry; without a
      // callback they do nothing.
      if (m_fileCommands) m_fileCommands(cmd, node, DataID, entry);
      break;
  }
}
