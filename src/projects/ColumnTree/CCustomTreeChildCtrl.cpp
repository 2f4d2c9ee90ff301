/*
 * Wraps QTreeWidget in an interface of numeric node ids: a public node call is carried to the
 * user-interface thread, where Item() turns the id into its QTreeWidgetItem through m_nodes and
 * NodeOf() reads the id back from an item role. Insertion and deletion keep the widget's items,
 * the id map, the measurement entries and the day-group cache in step, so nodes must be added and
 * removed through these methods, not through the base class. Mouse and key handlers first decide
 * whether the event hits a node, then post a message to the project page and pass on to the base
 * class what it should still see. Deleting a measurement removes its files first and its node only
 * when that succeeded.
 */
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "core/AppGlobals.h"
#include "core/FileHelpers.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CColumnTreeCtrl.h"
#include "projects/MeasKind.h"

namespace {
// Bitmap of the two expand-button images at 96 dpi (collapsed, expanded); GetDpiBitmapId
// picks its variant for the display scale.
constexpr int kButtonBitmap = 138;
// Edge length of one button image before display scaling; the constructor passes it through
// ScaleForDpi.
constexpr int kButtonSize = 9;

// UI strings of the delete question and its failure.
constexpr int kTextDeleteQuestion = 150;
constexpr int kTextQuestion = 149;
constexpr int kTextError = 182;
}  // namespace

CCustomTreeChildCtrl::CCustomTreeChildCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setUniformRowHeights(true);
  setExpandsOnDoubleClick(true);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Only the device pages' measurements are taken (CCustomTreeChildCtrlDrag.cpp).
  setAcceptDrops(true);
  // In a scroll area the drag events arrive at the viewport, so it has to accept drops as well as
  // the tree itself.
  viewport()->setAcceptDrops(true);
  // The last section must keep the width it was given; stretched to fill the header, it would no
  // longer match the column widths the container reads back.
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  // Matches the initial m_nStyle, which lacks TVS_LINESATROOT; ModifyStyle keeps the two in step
  // afterwards.
  setRootIsDecorated(false);
  // With the default image size of 16 each level is indented by 19 pixels; SetImageList repeats
  // the calculation for a new size.
  setIndentation(m_nImageSize + 3);
  m_buttonImages.Load(GetDpiBitmapId(kButtonBitmap), ScaleForDpi(kButtonSize));
}

CCustomTreeChildCtrl::~CCustomTreeChildCtrl() = default;

// Falls back to the widget two levels up, and gives null when the tree has no parent or that
// parent has none.
QObject* CCustomTreeChildCtrl::MessageTarget() const {
  if (m_pMessageTarget) return m_pMessageTarget;
  QWidget* container = parentWidget();
  return container ? container->parentWidget() : nullptr;
}

// A resolver, once set, is asked for any DataID, negative ones included. Otherwise DataID 7 under
// the data root "/data" gives "/data/Projects/projdt7", and a missing root or a negative id gives
// an empty string, which DeleteMeasurementFiles treats as a refusal.
QString CCustomTreeChildCtrl::ProjectFolderOf(int DataID) const {
  if (m_projectFolder) return m_projectFolder(DataID);
  if (g_strDataRoot.isEmpty() || DataID < 0) return {};
  return QDir(g_strDataRoot).filePath(QStringLiteral("Projects/projdt%1").arg(DataID));
}

void CCustomTreeChildCtrl::ModifyStyle(unsigned remove, unsigned add) {
  OnGuiThread([&] {
    // Removal comes before addition, so a bit named in both ends up set. From the initial 0x0020,
    // removing 0x0001 and adding 0x0004 gives 0x0024.
    m_nStyle = (m_nStyle & ~remove) | add;
    setRootIsDecorated((m_nStyle & TVS_LINESATROOT) != 0);
    viewport()->update();
  });
}

void CCustomTreeChildCtrl::SetImageList(const QList<QIcon>& images, int size) {
  OnGuiThread([&] {
    m_images = images;
    // A size of zero or less falls back to 16, so the indentation and the icon rectangle never
    // collapse.
    m_nImageSize = size > 0 ? size : 16;
    setIndentation(m_nImageSize + 3);
    setIconSize(QSize(m_nImageSize, m_nImageSize));
    viewport()->update();
  });
}

// --- Nodes -------------------------------------------------------------------------------

QTreeWidgetItem* CCustomTreeChildCtrl::Item(HTREEITEM node) const { return node ? m_nodes.value(node, nullptr) : nullptr; }

// A null item gives 0, so callers can pass the parent of a root node or a sibling past the end
// without a check.
HTREEITEM CCustomTreeChildCtrl::NodeOf(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kRoleNodeId).value<HTREEITEM>() : 0;
}

// Passes no sort time, so with TVI_SORT a node inserted here is placed among the undated ones.
HTREEITEM CCustomTreeChildCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                                           HTREEITEM insertAfter) {
  return OnGuiThread([&] { return InsertItemGui(text, image, selectedImage, parent, insertAfter); });
}

// Must run on the user-interface thread. The parent and the predecessor are checked before
// anything is created, so a return of 0 leaves the tree and the id counter unchanged.
HTREEITEM CCustomTreeChildCtrl::InsertItemGui(const QString& text, int image, int selectedImage, HTREEITEM parent,
                                              HTREEITEM insertAfter, std::optional<qint64> sortTime) {
  QTreeWidgetItem* parentItem = nullptr;
  if (parent != TVI_ROOT) {
    parentItem = Item(parent);
    if (!parentItem) return 0;
  }
  const int count = parentItem ? parentItem->childCount() : topLevelItemCount();
  auto childAt = [&](int i) { return parentItem ? parentItem->child(i) : topLevelItem(i); };
  int position = count;
  if (insertAfter == TVI_FIRST) {
    position = 0;
  } else if (insertAfter == TVI_SORT) {
    // Dated nodes in time order, whatever the caption's date form, then the undated ones
    // alphabetically without regard to case; a node goes behind the nodes of equal key.
    const QString key = text.section(QLatin1Char('\t'), 0, 0).toCaseFolded();
    // Without a break, position ends at count, which appends. Among siblings with times 10, 20, 20
    // and one undated, a new time 20 passes the three dated nodes and stops at the undated one,
    // giving position 3.
    for (position = 0; position < count; ++position) {
      const QVariant otherTime = childAt(position)->data(0, kRoleSortTime);
      if (sortTime) {
        if (!otherTime.isValid() || *sortTime < otherTime.toLongLong()) break;
        continue;
      }
      // An undated node skips the dated ones, so the alphabetical comparison only begins behind
      // them.
      if (otherTime.isValid()) continue;
      const QString other = childAt(position)->text(0).section(QLatin1Char('\t'), 0, 0).toCaseFolded();
      if (QString::localeAwareCompare(key, other) < 0) break;
    }
  } else if (insertAfter != TVI_LAST) {
    QTreeWidgetItem* after = Item(insertAfter);
    // The predecessor must be a direct child of the same parent; at root level both pointers are
    // null and compare equal.
    if (!after || after->parent() != parentItem) return 0;
    position = (parentItem ? parentItem->indexOfChild(after) : indexOfTopLevelItem(after)) + 1;
  }
  const HTREEITEM node = m_nextId++;
  auto* item = new QTreeWidgetItem;
  item->setText(0, text);
  // The roles are filled before the item joins the tree, so nothing that reacts to the insertion
  // meets a node without its id.
  item->setData(0, kRoleItemData, QVariant::fromValue<std::uint32_t>(0));
  item->setData(0, kRoleNodeId, QVariant::fromValue<HTREEITEM>(node));
  item->setData(0, kRoleImage, image);
  item->setData(0, kRoleSelectedImage, selectedImage);
  if (sortTime) item->setData(0, kRoleSortTime, QVariant::fromValue<qint64>(*sortTime));
  if (parentItem) {
    parentItem->insertChild(position, item);
  } else {
    insertTopLevelItem(position, item);
  }
  m_nodes.insert(node, item);
  return node;
}

// Removes a whole subtree from the bookkeeping but deletes no item. It reads the ids from the
// items, so it must run before the caller deletes the subtree's top item, which takes its children
// along.
void CCustomTreeChildCtrl::Forget(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
  const HTREEITEM node = NodeOf(item);
  m_nodes.remove(node);
  if (const auto entry = m_entryOfNode.find(node); entry != m_entryOfNode.end()) {
    // The entry stays at its index, marked free, so that no other index moves.
    m_measList[static_cast<std::size_t>(*entry)] = PROJECTMEASLISTITEM{};
    // Indices are held in m_entryOfNode and in the nodes' item data, so erasing the element would
    // leave later nodes pointing at the wrong entry.
    m_freeEntries.push_back(*entry);
    m_entryOfNode.erase(entry);
  }
  // The cache would otherwise keep the id of a group that no longer exists.
  if (node == m_groupNode) ResetGroupCache();
}

bool CCustomTreeChildCtrl::DeleteItem(HTREEITEM node) {
  return OnGuiThread([&] { return DeleteItemGui(node); });
}

bool CCustomTreeChildCtrl::DeleteItemGui(HTREEITEM node) {
  QTreeWidgetItem* item = Item(node);
  if (!item) return false;
  // Read before the delete, since the item cannot be asked for its parent afterwards. Only this
  // one level is checked for being empty: a folder above a removed day group stays, even without
  // children.
  QTreeWidgetItem* parent = item->parent();
  Forget(item);
  delete item;
  // A day group of wear-monitor files goes with its last file.
  if (parent && parent->childCount() == 0 && parent->data(0, kRoleItemData).toUInt() == MEASKIND_OSTREL_DAY) {
    Forget(parent);
    delete parent;
  }
  viewport()->update();
  return true;
}

void CCustomTreeChildCtrl::DeleteAllItems() {
  OnGuiThread([&] {
    // Runs from the last index down, because each deletion shifts the root nodes behind it.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) DeleteItemGui(NodeOf(topLevelItem(i)));
  });
}

bool CCustomTreeChildCtrl::SetItemData(HTREEITEM node, std::uint32_t data) {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return false;
    item->setData(0, kRoleItemData, QVariant::fromValue<std::uint32_t>(data));
    return true;
  });
}

// An unknown node gives 0, which is also the data of a freshly inserted node, so the result alone
// does not prove that the node exists.
std::uint32_t CCustomTreeChildCtrl::GetItemData(HTREEITEM node) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    return item ? item->data(0, kRoleItemData).value<std::uint32_t>() : 0u;
  });
}

bool CCustomTreeChildCtrl::SetItemText(HTREEITEM node, const QString& text) {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return false;
    // The node keeps its place; a caption changed here is not sorted in again.
    item->setText(0, text);
    return true;
  });
}

QString CCustomTreeChildCtrl::GetItemText(HTREEITEM node) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    return item ? item->text(0) : QString();
  });
}

bool CCustomTreeChildCtrl::SetItemImage(HTREEITEM node, int image, int selectedImage) {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return false;
    item->setData(0, kRoleImage, image);
    item->setData(0, kRoleSelectedImage, selectedImage);
    viewport()->update();
    return true;
  });
}

bool CCustomTreeChildCtrl::GetItemImage(HTREEITEM node, int& image, int& selectedImage) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    // On failure both output arguments keep their former values.
    if (!item) return false;
    image = item->data(0, kRoleImage).toInt();
    selectedImage = item->data(0, kRoleSelectedImage).toInt();
    return true;
  });
}

HTREEITEM CCustomTreeChildCtrl::GetRootItem() const {
  return OnGuiThread([&] { return topLevelItemCount() > 0 ? NodeOf(topLevelItem(0)) : HTREEITEM{0}; });
}

HTREEITEM CCustomTreeChildCtrl::GetParentItem(HTREEITEM node) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    return item ? NodeOf(item->parent()) : HTREEITEM{0};
  });
}

HTREEITEM CCustomTreeChildCtrl::GetChildItem(HTREEITEM node) const {
  return OnGuiThread([&] {
    // TVI_ROOT is 0, so node 0 means the root level here, and a walk over the whole tree can start
    // with it.
    if (node == TVI_ROOT) return topLevelItemCount() > 0 ? NodeOf(topLevelItem(0)) : HTREEITEM{0};
    const QTreeWidgetItem* item = Item(node);
    return item && item->childCount() > 0 ? NodeOf(item->child(0)) : HTREEITEM{0};
  });
}

HTREEITEM CCustomTreeChildCtrl::GetNextSiblingItem(HTREEITEM node) const {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return HTREEITEM{0};
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    // Past the last sibling Qt returns null, which NodeOf turns into 0, the end of a sibling walk.
    QTreeWidgetItem* next = parent ? parent->child(index + 1) : topLevelItem(index + 1);
    return NodeOf(next);
  });
}

HTREEITEM CCustomTreeChildCtrl::GetPrevSiblingItem(HTREEITEM node) const {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return HTREEITEM{0};
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    // Covers the first sibling, which has no predecessor.
    if (index <= 0) return HTREEITEM{0};
    return NodeOf(parent ? parent->child(index - 1) : topLevelItem(index - 1));
  });
}

bool CCustomTreeChildCtrl::ItemHasChildren(HTREEITEM node) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    return item && item->childCount() > 0;
  });
}

HTREEITEM CCustomTreeChildCtrl::GetSelectedItem() const {
  // Answers with the current item, which is also what SelectItem and the click handlers set.
  return OnGuiThread([&] { return NodeOf(currentItem()); });
}

bool CCustomTreeChildCtrl::SelectItem(HTREEITEM node) {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    // Node 0 is allowed and clears the current item; an id that is not 0 but unknown is refused
    // and leaves the selection alone.
    if (node != 0 && !item) return false;
    setCurrentItem(item);
    viewport()->update();
    return true;
  });
}

bool CCustomTreeChildCtrl::Expand(HTREEITEM node, bool expand) {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return false;
    item->setExpanded(expand);
    return true;
  });
}

bool CCustomTreeChildCtrl::EnsureVisible(HTREEITEM node) {
  return OnGuiThread([&] {
    QTreeWidgetItem* item = Item(node);
    if (!item) return false;
    scrollToItem(item);
    return true;
  });
}

HTREEITEM CCustomTreeChildCtrl::HitTest(const QPoint& point) const {
  // Anything in the row counts, even empty space beside the text; HitsItemLabel is the stricter
  // test used for clicks.
  return OnGuiThread([&] { return NodeOf(itemAt(point)); });
}

int CCustomTreeChildCtrl::GetCount() const {
  // Counts nodes at all levels, including those below collapsed parents.
  return OnGuiThread([&] { return static_cast<int>(m_nodes.size()); });
}

QRect CCustomTreeChildCtrl::GetItemRect(HTREEITEM node) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    return item ? Geometry(item).row : QRect();
  });
}

QRect CCustomTreeChildCtrl::GetLabelRect(HTREEITEM node) const {
  return OnGuiThread([&] {
    const QTreeWidgetItem* item = Item(node);
    if (!item) return QRect();
    const ROWGEOMETRY g = Geometry(item);
    if (g.row.isEmpty()) return QRect();
    const int width = fontMetrics().horizontalAdvance(item->text(0).section(QLatin1Char('\t'), 0, 0)) + 4;
    return QRect(g.textLeft, g.row.top(), width, g.row.height());
  });
}

void CCustomTreeChildCtrl::Invalidate() {
  OnGuiThread([&] { viewport()->update(); });
}

// --- Clicks and keys ---------------------------------------------------------------------

bool CCustomTreeChildCtrl::HitsItemLabel(const QPoint& point) const {
  // The icon is tested first and counts under any style, then the expand button, then the text
  // area, whose width depends on TVS_FULLROWSELECT.
  const QTreeWidgetItem* item = itemAt(point);
  if (!item) return false;
  const ROWGEOMETRY g = Geometry(item);
  if (g.row.isEmpty()) return false;
  const QRect icon(g.imageLeft, g.row.top(), m_nImageSize, g.row.height());
  if (icon.contains(point)) return true;
  if ((m_nStyle & TVS_HASBUTTONS) && item->childCount() > 0 && ButtonRect(g).contains(point)) return true;
  if (m_nStyle & TVS_FULLROWSELECT) return point.x() >= g.textLeft;
  const int textWidth = fontMetrics().horizontalAdvance(item->text(0).section(QLatin1Char('\t'), 0, 0)) + 6;
  // The section position includes the horizontal scroll offset, so the limit moves with the
  // column. With the text at 40, a width of 106 and the column ending at 120, the label ends at
  // 120 rather than 146: x = 119 hits, 120 does not.
  const int columnRight = header()->sectionViewportPosition(0) + m_firstColWidth;
  const int right = std::min(columnRight, g.textLeft + textWidth);
  return point.x() >= g.textLeft && point.x() < right;
}

// Also true for a row that is only partly cut off by the lower edge; the upper edge is not
// considered.
bool CCustomTreeChildCtrl::RowBelowBottom(const QTreeWidgetItem* item) const {
  const QRect row = visualItemRect(item);
  return row.bottom() > viewport()->rect().bottom();
}

// Has three outcomes: another button gives no item and goes to the base class, a left click beside
// a node is swallowed, and a left click on a node returns its item.
CCustomTreeChildCtrl::CLICK CCustomTreeChildCtrl::ClickTarget(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return {nullptr, false};
  const QPoint point = event->position().toPoint();
  if (!HitsItemLabel(point)) {
    // Outside a node's icon, button and text the tree only takes the focus.
    setFocus(Qt::MouseFocusReason);
    return {nullptr, true};
  }
  return {itemAt(point), false};
}

void CCustomTreeChildCtrl::mousePressEvent(QMouseEvent* event) {
  const CLICK click = ClickTarget(event);
  if (click.swallowed) return;
  QTreeWidgetItem* item = click.item;
  if (!item) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  ResetGroupCache();
  // Only notes a possible drag; TrackDrag decides on later moves whether one is in progress.
  ArmDrag(item, event->position().toPoint());
  const std::uint32_t data = item->data(0, kRoleItemData).value<std::uint32_t>();
  PostMessage(MessageTarget(), WM_TREE_SELECT_PROJECT, data, GetProjectIdOfItem(GetProjectOfItem(NodeOf(item))));
  // A row cut off at the bottom is scrolled into view and selected here, and the base class is
  // left out: it would look up the row by the click position, where another row may lie after the
  // scrolling.
  if (RowBelowBottom(item)) {
    viewport()->update();
    scrollToItem(item);
    setCurrentItem(item);
    return;
  }
  setCurrentItem(item);
  QTreeWidget::mousePressEvent(event);
}

void CCustomTreeChildCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const CLICK click = ClickTarget(event);
  if (click.swallowed) return;
  QTreeWidgetItem* item = click.item;
  if (!item) {
    QTreeWidget::mouseDoubleClickEvent(event);
    return;
  }
  const HTREEITEM node = NodeOf(item);
  PostMessage(MessageTarget(), WM_TREE_OPEN_ITEM, static_cast<WPARAM>(GetProjectIdOfItem(GetProjectOfItem(node))),
              static_cast<LPARAM>(node));
  // Making a cut-off row current can scroll it into view, and the base class would then find a
  // different row under the click position.
  if (RowBelowBottom(item)) {
    viewport()->update();
  } else {
    setCurrentItem(item);
  }
  // The base class does the expanding and collapsing that setExpandsOnDoubleClick turned on.
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CCustomTreeChildCtrl::mouseMoveEvent(QMouseEvent* event) {
  // The drag comes first, as its moves also count away from any label.
  if (TrackDrag(event)) return;
  if (HitsItemLabel(event->position().toPoint())) QTreeWidget::mouseMoveEvent(event);
}

void CCustomTreeChildCtrl::wheelEvent(QWheelEvent* event) {
  viewport()->update();
  QTreeWidget::wheelEvent(event);
}

void CCustomTreeChildCtrl::scrollContentsBy(int dx, int dy) {
  QTreeWidget::scrollContentsBy(dx, dy);
  // The base class may shift pixels already drawn and refresh just the uncovered strip, so the
  // whole viewport is queued for repainting.
  viewport()->update();
}

void CCustomTreeChildCtrl::keyPressEvent(QKeyEvent* event) {
  viewport()->update();
  if (m_bDragging && event->key() == Qt::Key_Escape) {
    // Without a drop the point is not needed, so an empty one is passed.
    EndDrag({}, false);
    return;
  }
  if (event->key() == Qt::Key_Delete) {
    if (QTreeWidgetItem* item = currentItem()) {
      const HTREEITEM node = NodeOf(item);
      // This is a copy, so it stays usable after the deletion has cleared the node's slot in the
      // list.
      const PROJECTMEASLISTITEM entry = GetMeasListItem(node);
      if (entry.hItem != 0) {
        DeleteSelectedMeasurement(node, entry);
      } else if (item->parent() == nullptr) {
        const int DataID = GetProjectIdOfItem(node);
        // A project is not removed here; the page receives the node and its DataID. Nodes that are
        // neither measurements nor at root level, such as kind folders, ignore the key.
        if (DataID != -1) PostMessage(MessageTarget(), WM_TREE_DELETE_PROJECT, static_cast<WPARAM>(node), DataID);
      }
    }
  }
  QTreeWidget::keyPressEvent(event);
}

void CCustomTreeChildCtrl::DeleteSelectedMeasurement(HTREEITEM node, const PROJECTMEASLISTITEM& entry) {
  const int answer = ShowMessageBox(this, UiTextOfId(kTextDeleteQuestion), UiTextOfId(kTextQuestion),
                                    MB_YESNOCANCEL | MB_ICONQUESTION);
  // No, Cancel and closing the box all leave the files and the node as they are.
  if (answer != IDYES) return;
  QString error;
  if (!DeleteMeasurementFiles(node, entry, error)) {
    ShowMessageBox(this, error, UiTextOfId(kTextError), MB_OK | MB_ICONERROR);
    return;
  }
  // Reached only once the files are gone, so after a failure the node remains and the deletion can
  // be tried again.
  DeleteItemGui(node);
}

bool CCustomTreeChildCtrl::DeleteMeasurementFiles(HTREEITEM node, const PROJECTMEASLISTITEM& entry,
                                                  QString& error) const {
  // A cloud entry names a file in the cloud, not on this disk: only its node goes.
  if (entry.kind == MEASKIND_OSTREL_REMOTE) return true;
  const QString folder = ProjectFolderOf(GetProjectIdOfItem(GetProjectOfItem(node)));
  // Resolves "." and ".." in the text before the folder test: "/d/projdt7/../projdt8/a.TML"
  // becomes "/d/projdt8/a.TML" and is refused for project 7.
  const QString path = QDir::cleanPath(entry.path);
  auto refuse = [&](const QString& why) {
    // Fills the message and yields false, so that a failed check can end the method in one
    // statement.
    error = UiTextOfId(1240).arg(QDir::toNativeSeparators(entry.path), why);
    return false;
  };
  if (folder.isEmpty()) return refuse(QStringLiteral("The project has no folder."));
  const QString root = QDir::cleanPath(folder);
  // The added slash keeps "projdt7" from matching "projdt70/a.TML" and also refuses the project
  // folder itself.
  if (!path.startsWith(root + QLatin1Char('/'))) return refuse(QStringLiteral("It lies outside the project's folder."));
  // No link between the project folder and the measurement: a link could lead elsewhere.
  for (QString step = QFileInfo(path).path(); step.size() > root.size(); step = QFileInfo(step).path()) {
    // Climbs from the measurement's parent folder and stops before the root. For "a/b/m.TML" below
    // the root it tests "a/b", then "a"; the measurement itself is handled below.
    if (QFileInfo(step).isSymLink()) return refuse(QStringLiteral("Its folder is reached through a link."));
  }
  const QFileInfo info(path);
  // QFileInfo reports a link to a folder as a folder, so the second test keeps DeleteFolderTree
  // from being started on a link.
  if (info.isDir() && !info.isSymLink()) {
    if (!DeleteFolderTree(path)) return refuse(QStringLiteral("Not everything in the folder could be deleted."));
  } else if (info.exists() || info.isSymLink()) {
    // A link whose target is missing does not count as existing, hence the separate link test that
    // leads here. When neither holds, the file is already gone and the method carries on.
    QFile file(path);
    if (!file.remove()) return refuse(file.errorString());
  }
  // A recording's sync file: its name with ".SNC" for the extension ".TML" (only the file
  // name's own extension, never a ".TML" elsewhere in the path).
  const QString sync = entry.path.endsWith(QLatin1String(".TML"))
                           ? entry.path.chopped(4) + QStringLiteral(".SNC")
                           : entry.path;
  // The names differ only when the ending matched, with regard to case: "ride.TML" gives
  // "ride.SNC", while "ride.tml" or a name with another extension skips this step.
  if (sync != entry.path) {
    const QString syncPath = QDir::cleanPath(sync);
    const QFileInfo syncInfo(syncPath);
    // The name comes from the raw entry path, so it is cleaned and held against the root again. A
    // missing sync file is no error, and a folder of that name is left alone.
    if (syncPath.startsWith(root + QLatin1Char('/')) && (syncInfo.exists() || syncInfo.isSymLink()) && !syncInfo.isDir()) {
      QFile file(syncPath);
      // The recording has been removed by now; a second attempt passes over it as already gone and
      // comes back to the sync file.
      if (!file.remove()) return refuse(file.errorString());
    }
  }
  return true;
}
