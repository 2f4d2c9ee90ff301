// Measurement nodes, the measurement list and the searches of the project tree.
#include <QFile>

#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"
#include "projects/ProjectFolders.h"

namespace {
// Image and item data of a day group of wear-monitoring files.
constexpr int kImageDayGroup = 17;
}  // namespace

// Returns 0 for a kind that is no measurement, a file that can't be read, or an insertion that
// InsertMeasurement refuses. The kind is checked first, so that a wrong kind costs no file access.
HTREEITEM CCustomTreeChildCtrl::AddMeasurementItem(HTREEITEM parent, const QString& path, int kind, HTREEITEM* setNode,
                                                   std::uint64_t size, bool repaint) {
  if (!IsMeasurementKind(kind)) return 0;
  // The file is read on the caller's thread; only the tree work runs on the user-interface thread.
  const std::optional<MEASITEMREAD> read = ReadMeasurementItem(path, kind);
  if (!read) return 0;
  const HTREEITEM node = AddReadMeasurementItem(parent, *read, kind, size, repaint);
  // setNode is written only after an escalator set was inserted. In every other case it keeps its
  // old value, so the caller has to initialise it.
  if (node && setNode && kind == MEASKIND_ESCALATOR) *setNode = node;
  return node;
}

// The second half of AddMeasurementItem, for callers that already hold the read data; the kind is
// therefore checked here as well. The repaint is requested only after an insertion that succeeded.
HTREEITEM CCustomTreeChildCtrl::AddReadMeasurementItem(HTREEITEM parent, const MEASITEMREAD& read, int kind,
                                                       std::uint64_t size, bool repaint) {
  if (!IsMeasurementKind(kind)) return 0;
  return OnGuiThread([&] {
    const HTREEITEM inserted = InsertMeasurement(parent, read, kind, size);
    if (inserted && repaint) viewport()->update();
    return inserted;
  });
}

QString CCustomTreeChildCtrl::GetProjectFolder(int kind, int DataID, const QString& escalatorSet) {
  return ProjectKindFolder(kind, DataID, escalatorSet);
}

// Runs within OnGuiThread, because it changes the tree, m_measList and m_entryOfNode without a
// lock. Each return of 0 comes before the list and the map are touched, so a refused measurement
// leaves no entry behind.
HTREEITEM CCustomTreeChildCtrl::InsertMeasurement(HTREEITEM parent, const MEASITEMREAD& read, int kind,
                                                  std::uint64_t size) {
  // The parent may have been deleted while the file was being read on another thread, so its
  // handle is looked up again here. TVI_ROOT stands for the top level and passes without a lookup.
  if (parent != TVI_ROOT && !Item(parent)) return 0;
  // Only cloud entries are tested. A local file is inserted even if the cloud entry of the same
  // recording is already listed.
  if (kind == MEASKIND_OSTREL_REMOTE && IsCloudDuplicate(parent, read.entryPath, size)) return 0;
  // The entry's index must stay below MEAS_ITEM_FLAG.
  if (m_freeEntries.empty() && m_measList.size() >= static_cast<std::size_t>(kMaxMeasListEntries)) return 0;
  HTREEITEM below = parent;
  // A day caption puts the row one level deeper, below the day's group, which is created on first
  // use. Without one the row hangs directly below the parent.
  if (!read.dayCaption.isEmpty()) {
    below = DayGroup(parent, read.dayCaption,
                     read.sortTime ? std::optional<qint64>(MeasurementSortDay(*read.sortTime)) : std::nullopt);
    if (!below) return 0;
  }
  // Has to run before the insertion: the search goes through the rows of the group, and the new
  // row would otherwise clash with itself.
  const QString caption = read.dayCaption.isEmpty() ? read.caption : DistinctDayCaption(below, read);
  const HTREEITEM node = InsertItemGui(caption, read.image, read.image, below, TVI_SORT, read.sortTime);
  if (!node) return 0;
  int index = 0;
  if (!m_freeEntries.empty()) {
    // The lowest free index, so that indices stay small.
    auto lowest = std::min_element(m_freeEntries.begin(), m_freeEntries.end());
    // With the free indices 7, 3 and 5 the new entry takes 3. The list doesn't grow, which is why
    // the size limit above applies only when no index is free.
    index = *lowest;
    m_freeEntries.erase(lowest);
    m_measList[static_cast<std::size_t>(index)] = PROJECTMEASLISTITEM{read.entryPath, kind, node, size};
  } else {
    // The old size is the new entry's index: with 12 entries, 0 to 11, the new one gets 12.
    index = static_cast<int>(m_measList.size());
    m_measList.push_back(PROJECTMEASLISTITEM{read.entryPath, kind, node, size});
  }
  // The map and the item data below must name the same index. GetMeasListItem finds the entry
  // through the map, while ArmDrag recognises a measurement node by its item data.
  m_entryOfNode.insert(node, index);
  // The flag tells a measurement node from a folder or day group, whose item data is a plain kind
  // value. Index 5 is stored as MEAS_ITEM_FLAG | 5.
  Item(node)->setData(0, kRoleItemData, QVariant::fromValue<std::uint32_t>(MEAS_ITEM_FLAG | static_cast<std::uint32_t>(index)));
  return node;
}

// Returns the caption for a row that is not inserted yet and, as a side effect, renames the rows
// it clashes with. If "08:15" of a/x.dat is listed and b/y.dat brings the same caption, the old
// row becomes "08:15 (x.dat)" and the result is "08:15 (y.dat)".
QString CCustomTreeChildCtrl::DistinctDayCaption(HTREEITEM group, const MEASITEMREAD& read) {
  // Two files of a day may carry the same recording time and floors (one recording under two
  // names): each such row then names its file, so that no two rows of the day read alike.
  const auto named = [](const QString& caption, const QString& path) {
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole path serves as the
    // name.
    return QStringLiteral("%1 (%2)").arg(caption, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
  };
  QTreeWidgetItem* day = Item(group);
  if (!day) return read.caption;
  const QString namedPrefix = read.caption + QStringLiteral(" (");
  bool clash = false;
  for (int i = 0; i < day->childCount(); ++i) {
    QTreeWidgetItem* sibling = day->child(i);
    const QString text = sibling->text(0);
    // Rows renamed by an earlier clash no longer equal the plain caption. The prefix still finds
    // them, so a third file with this caption gets its name added too.
    if (text.startsWith(namedPrefix)) clash = true;
    // Rows that already carry their file name are left alone here, so none gets a second suffix.
    if (text != read.caption) continue;
    clash = true;
    if (const auto entry = m_entryOfNode.find(NodeOf(sibling)); entry != m_entryOfNode.end())
      sibling->setText(0, named(text, m_measList[static_cast<std::size_t>(*entry)].path));
  }
  return clash ? named(read.caption, read.entryPath) : read.caption;
}

bool CCustomTreeChildCtrl::IsCloudDuplicate(HTREEITEM parent, const QString& path, std::uint64_t size) const {
  // A local file of the recording, or the same cloud file already listed, in the same
  // project: cloud names are recording seconds, which two installations may share.
  const QString stem = path.left(path.size() - 3);
  const HTREEITEM project = GetProjectOfItem(parent);
  for (const PROJECTMEASLISTITEM& entry : m_measList) {
    // Freed entries stay in the list with hItem 0, so that the indices of the others don't shift;
    // they must not count as duplicates.
    if (entry.hItem == 0 || !entry.path.contains(stem)) continue;
    // An entry of size 0, such as one added by DropMeasurement, matches any size. A new file of
    // 4096 bytes matches entries of 4096 and 0, but not one of 5000.
    if ((entry.size == size || entry.size == 0) && GetProjectOfItem(entry.hItem) == project) return true;
  }
  return false;
}

HTREEITEM CCustomTreeChildCtrl::DayGroup(HTREEITEM parent, const QString& caption, std::optional<qint64> daySortTime) {
  // The cache is keyed by parent and caption, so a file never lands in another project's day.
  HTREEITEM group = 0;
  // Files of one day added in a row find their group here without a search. The node is looked up
  // again because the group may have been deleted since it was cached.
  if (caption == m_groupCaption && parent == m_groupParent && Item(m_groupNode)) {
    group = m_groupNode;
  } else {
    // The search tests the parent's own text too, so a parent that is itself the group of this day
    // is returned and no group is nested in it.
    group = parent == TVI_ROOT ? HTREEITEM{0} : FindChildByTextGui(parent, caption, true);
    // The top level has no item whose children could be searched, so its rows are compared one by
    // one.
    if (parent == TVI_ROOT) {
      for (int i = 0; i < topLevelItemCount() && !group; ++i) {
        if (topLevelItem(i)->text(0) == caption) group = NodeOf(topLevelItem(i));
      }
    }
  }
  if (!group) {
    // The sort time counts only when the group is created; a group that was found keeps its place.
    group = InsertItemGui(caption, kImageDayGroup, kImageDayGroup, parent, TVI_SORT, daySortTime);
    if (!group) {
      ResetGroupCache();
      return 0;
    }
    Item(group)->setData(0, kRoleItemData, QVariant::fromValue<std::uint32_t>(MEASKIND_OSTREL_DAY));
  }
  m_groupCaption = caption;
  m_groupNode = group;
  m_groupParent = parent;
  return group;
}

void CCustomTreeChildCtrl::ResetGroupCache() {
  OnGuiThread([&] {
    m_groupCaption.clear();
    m_groupNode = 0;
    m_groupParent = 0;
  });
}

// An empty caption is enough to make the next DayGroup call search again, since InsertMeasurement
// never asks for a group with an empty one.
void CCustomTreeChildCtrl::ClearGroupCaption() {
  OnGuiThread([&] { m_groupCaption.clear(); });
}

// Returns a copy, which stays usable after the node is deleted. A node that is no measurement
// gives an entry with hItem 0, and callers test for that.
PROJECTMEASLISTITEM CCustomTreeChildCtrl::GetMeasListItem(HTREEITEM node) const {
  return OnGuiThread([&] {
    const auto entry = m_entryOfNode.constFind(node);
    if (node == 0 || entry == m_entryOfNode.constEnd()) return PROJECTMEASLISTITEM{};
    return m_measList[static_cast<std::size_t>(*entry)];
  });
}

// The copy includes the freed entries, so callers have to skip those with hItem 0.
std::vector<PROJECTMEASLISTITEM> CCustomTreeChildCtrl::GetMeasList() const {
  return OnGuiThread([&] { return m_measList; });
}

// --- Searches ----------------------------------------------------------------------------

HTREEITEM CCustomTreeChildCtrl::GetProjectOfItem(HTREEITEM node) const {
  // Climbs to the top-level node; a project node therefore returns itself.
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return HTREEITEM{0};
    while (item->parent()) item = item->parent();
    return NodeOf(item);
  });
}

int CCustomTreeChildCtrl::GetProjectIdOfItem(HTREEITEM node) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    // Expects a project node. Callers holding a deeper node pass it through GetProjectOfItem
    // first, and a handle without an item gives -1.
    return item ? DataIDOfItemData(item->data(0, kRoleItemData).value<std::uint32_t>()) : -1;
  });
}

int CCustomTreeChildCtrl::GetSelectedProjectID() const {
  return OnGuiThread([&] {
    const HTREEITEM selected = NodeOf(currentItem());
    if (!selected) return -1;
    return GetProjectIdOfItem(GetProjectOfItem(selected));
  });
}

// Depth first, starting with the node itself, so the first match in display order wins. It calls
// no OnGuiThread and relies on its callers for that.
HTREEITEM CCustomTreeChildCtrl::FindItemByDataGui(HTREEITEM node, std::uint32_t value) const {
  const QTreeWidgetItem* item = Item(node);
  if (!item) return 0;
  if (item->data(0, kRoleItemData).value<std::uint32_t>() == value) return node;
  for (int i = 0; i < item->childCount(); ++i) {
    if (const HTREEITEM found = FindItemByDataGui(NodeOf(item->child(i)), value)) return found;
  }
  return 0;
}

HTREEITEM CCustomTreeChildCtrl::FindItemByData(HTREEITEM node, std::uint32_t value) const {
  return OnGuiThread([&] { return FindItemByDataGui(node, value); });
}

HTREEITEM CCustomTreeChildCtrl::FindInProjectGui(HTREEITEM project, std::uint32_t value) const {
  const QTreeWidgetItem* item = Item(project);
  if (!item) return 0;
  if (item->data(0, kRoleItemData).value<std::uint32_t>() == value) return project;
  for (int i = 0; i < item->childCount(); ++i) {
    if (const HTREEITEM found = FindItemByDataGui(NodeOf(item->child(i)), value)) return found;
  }
  return 0;
}

HTREEITEM CCustomTreeChildCtrl::FindItemInSelectedProject(std::uint32_t value) const {
  return OnGuiThread([&] {
    const HTREEITEM selected = NodeOf(currentItem());
    if (!selected) return HTREEITEM{0};
    return FindInProjectGui(GetProjectOfItem(selected), value);
  });
}

// Any node of the project will do as the start, since the search begins at its top-level node.
HTREEITEM CCustomTreeChildCtrl::FindItemInProject(HTREEITEM node, std::uint32_t value) const {
  return OnGuiThread([&] {
    if (!Item(node)) return HTREEITEM{0};
    return FindInProjectGui(GetProjectOfItem(node), value);
  });
}

HTREEITEM CCustomTreeChildCtrl::FindProjectItem(int DataID) const {
  return OnGuiThread([&] {
    const std::uint32_t value = ProjectItemData(DataID);
    for (int i = 0; i < topLevelItemCount(); ++i) {
      if (const HTREEITEM found = FindItemByDataGui(NodeOf(topLevelItem(i)), value)) return found;
    }
    return HTREEITEM{0};
  });
}

// The node's own text is tested first, even with directOnly, which limits only the descent to the
// direct children.
HTREEITEM CCustomTreeChildCtrl::FindChildByTextGui(HTREEITEM node, const QString& text, bool directOnly) const {
  const QTreeWidgetItem* item = Item(node);
  if (!item) return 0;
  if (item->text(0) == text) return node;
  for (int i = 0; i < item->childCount(); ++i) {
    const QTreeWidgetItem* child = item->child(i);
    if (directOnly) {
      if (child->text(0) == text) return NodeOf(child);
    } else if (const HTREEITEM found = FindChildByTextGui(NodeOf(child), text, false)) {
      return found;
    }
  }
  return 0;
}

HTREEITEM CCustomTreeChildCtrl::FindChildByText(HTREEITEM node, const QString& text, bool directOnly) const {
  return OnGuiThread([&] { return FindChildByTextGui(node, text, directOnly); });
}

std::vector<HTREEITEM> CCustomTreeChildCtrl::ChildrenOf(HTREEITEM node) const {
  std::vector<HTREEITEM> children;
  const QTreeWidgetItem* item = Item(node);
  if (!item) return children;
  children.reserve(static_cast<std::size_t>(item->childCount()));
  for (int i = 0; i < item->childCount(); ++i) children.push_back(NodeOf(item->child(i)));
  return children;
}

// Posts one message for each cloud entry at or below the node. Posting only queues the request, so
// its handling can't change the tree during this walk.
void CCustomTreeChildCtrl::WalkOstrel(HTREEITEM node, int DataID, unsigned message) {
  const auto entry = m_entryOfNode.constFind(node);
  if (entry != m_entryOfNode.constEnd() && m_measList[static_cast<std::size_t>(*entry)].kind == MEASKIND_OSTREL_REMOTE) {
    PostMessage(MessageTarget(), message, static_cast<WPARAM>(DataID), static_cast<LPARAM>(node));
    return;
  }
  for (HTREEITEM child : ChildrenOf(node)) WalkOstrel(child, DataID, message);
}

void CCustomTreeChildCtrl::QueueOstrelDownloads(HTREEITEM node, int DataID) {
  OnGuiThread([&] { WalkOstrel(node, DataID, WM_OSTREL_QUEUE_ADD); });
}

void CCustomTreeChildCtrl::CancelOstrelDownloads(HTREEITEM node, int DataID) {
  OnGuiThread([&] { WalkOstrel(node, DataID, WM_OSTREL_QUEUE_REMOVE); });
}

void CCustomTreeChildCtrl::WalkDeleteOstrel(HTREEITEM node) {
  const auto entry = m_entryOfNode.constFind(node);
  if (entry != m_entryOfNode.constEnd()) {
    // A copy, so that the values don't depend on the list while the file and the node are being
    // deleted.
    const PROJECTMEASLISTITEM meas = m_measList[static_cast<std::size_t>(*entry)];
    // Only downloaded files are deleted; cloud entries below the same node keep their rows.
    if (meas.kind == MEASKIND_OSTREL) {
      // The node goes only with its file; a file that stays keeps its node.
      QString error;
      if (DeleteMeasurementFiles(node, meas, error)) DeleteItemGui(node);
      return;
    }
  }
  // The children are taken before any is visited, since a visit may delete its node.
  for (HTREEITEM child : ChildrenOf(node)) WalkDeleteOstrel(child);
}

void CCustomTreeChildCtrl::DeleteOstrelFiles(HTREEITEM node, int /*DataID*/) {
  OnGuiThread([&] { WalkDeleteOstrel(node); });
}
