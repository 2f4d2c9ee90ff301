#pragma once
// The project tree: projects as root nodes, kind folders below them and one node per
// measurement. It paints every row itself (background, icons, dotted lines, expand buttons)
// and has its container CColumnTreeCtrl draw the column texts and grid lines. Clicks, double
// clicks and the Delete key become the program's messages to the project page. It also keeps
// the list of measurement entries (PROJECTMEASLISTITEM) and the operations that add
// measurement nodes and search the tree. A measurement node dragged onto another project
// moves its files into that project's kind folder. Measurements that a device page drags
// (CDeviceMeasurementMimeData) may be dropped on any node: the node becomes the selection,
// and the page moves the files once the drag has ended.
//
// Nodes are named by HTREEITEM ids that are never reused; 0 is no node. Node data lives in
// item roles: the 32-bit item data (project: DataID | PROJECT_ITEM_FLAG, kind folder: its
// MEASKIND, measurement: MEAS_ITEM_FLAG | list index), the node id and the image indices.
// A node's text holds the column texts separated by tabs.
//
// Threads: the tree loader and the cloud workers add nodes from their own threads. Every
// public operation may be called from any thread: off the user-interface thread it is
// carried out by the user-interface thread while the caller waits. Files are read on the
// caller's thread. The measurement list and the day-group cache are only touched on the
// user-interface thread, so they need no lock.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "controls/CRGBImageList.h"
#include "platform/ThreadHandOver.h"
#include "projects/ProjectMeasListItem.h"
#include "projects/TreeMenu.h"

class CColumnTreeCtrl;
struct MEASITEMREAD;

// Styles of the tree (the values the program's callers pass).
enum : unsigned {
  TVS_HASBUTTONS = 0x0001,
  TVS_HASLINES = 0x0002,
  TVS_LINESATROOT = 0x0004,
  TVS_SHOWSELALWAYS = 0x0020,
  TVS_CHECKBOXES = 0x0100,
  TVS_FULLROWSELECT = 0x1000,
};

// Insertion positions and the root of InsertItem; no node id ever takes these values.
inline constexpr HTREEITEM TVI_ROOT = 0;
inline constexpr HTREEITEM TVI_FIRST = ~HTREEITEM{0};
inline constexpr HTREEITEM TVI_LAST = ~HTREEITEM{0} - 1;
inline constexpr HTREEITEM TVI_SORT = ~HTREEITEM{0} - 2;

class CCustomTreeChildCtrl : public QTreeWidget {
  Q_OBJECT
public:
  // Item roles of a node (column 0).
  static constexpr int kRoleItemData = Qt::UserRole;        // std::uint32_t
  static constexpr int kRoleNodeId = Qt::UserRole + 1;      // HTREEITEM
  static constexpr int kRoleImage = Qt::UserRole + 2;       // int, -1 none
  static constexpr int kRoleSelectedImage = Qt::UserRole + 3;
  static constexpr int kRoleSortTime = Qt::UserRole + 4;    // qint64, none for an undated node

  explicit CCustomTreeChildCtrl(QWidget* parent = nullptr);
  ~CCustomTreeChildCtrl() override;

  // The container that draws the column texts; set by the container.
  void SetColumnOwner(CColumnTreeCtrl* owner) { m_pOwner = owner; }
  // Where the tree's messages go; without one, the container's parent (the project page).
  void SetMessageTarget(QObject* target) { m_pMessageTarget = target; }
  QObject* MessageTarget() const;
  // The project folder of a DataID, for checking the paths a delete may touch. Without
  // one: <data root>/Projects/projdt<DataID>.
  void SetProjectFolderResolver(std::function<QString(int)> resolver) { m_projectFolder = std::move(resolver); }
  QString ProjectFolderOf(int DataID) const;

  // Styles (TVS_*).
  void ModifyStyle(unsigned remove, unsigned add);
  unsigned GetStyle() const noexcept { return m_nStyle; }

  // The normal image list: one icon per image index, drawn `size` pixels square.
  void SetImageList(const QList<QIcon>& images, int size);
  int ImageSize() const noexcept { return m_nImageSize; }

  // --- Nodes -----------------------------------------------------------------------------
  HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM insertAfter = TVI_LAST);
  bool DeleteItem(HTREEITEM node);
  void DeleteAllItems();
  bool SetItemData(HTREEITEM node, std::uint32_t data);
  std::uint32_t GetItemData(HTREEITEM node) const;
  bool SetItemText(HTREEITEM node, const QString& text);
  QString GetItemText(HTREEITEM node) const;
  bool SetItemImage(HTREEITEM node, int image, int selectedImage);
  bool GetItemImage(HTREEITEM node, int& image, int& selectedImage) const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetParentItem(HTREEITEM node) const;
  HTREEITEM GetChildItem(HTREEITEM node) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM node) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM node) const;
  bool ItemHasChildren(HTREEITEM node) const;
  HTREEITEM GetSelectedItem() const;
  bool SelectItem(HTREEITEM node);
  bool Expand(HTREEITEM node, bool expand);
  bool EnsureVisible(HTREEITEM node);
  HTREEITEM HitTest(const QPoint& point) const;
  int GetCount() const;
  // The row of the node in viewport coordinates (empty when it is not shown).
  QRect GetItemRect(HTREEITEM node) const;
  // The node's text rectangle: from its text's left edge, as wide as column 0's text + 4.
  QRect GetLabelRect(HTREEITEM node) const;
  void Invalidate();

  // --- Measurement entries and searches ---------------------------------------------------
  // Adds one measurement node below parent (the root level for 0), captioned from its file.
  // Returns the node, or 0 when the kind is no measurement kind, the file cannot be read, a
  // cloud entry is a duplicate or has no number, or the node cannot be inserted; nothing
  // changes then. setNode receives the node for kind 12. With repaint the tree is repainted.
  HTREEITEM AddMeasurementItem(HTREEITEM parent, const QString& path, int kind, HTREEITEM* setNode,
                               std::uint64_t size, bool repaint);
  // As AddMeasurementItem for a file read already (on a worker): inserts the node from what
  // the file gave. Kind 12 nodes are measurement sets.
  HTREEITEM AddReadMeasurementItem(HTREEITEM parent, const MEASITEMREAD& read, int kind, std::uint64_t size,
                                   bool repaint);
  // The folder of kind's files of project DataID (escalatorSet for kinds 13 and 14); empty
  // for kinds without a folder of their own. Builds the path only.
  static QString GetProjectFolder(int kind, int DataID, const QString& escalatorSet);
  // A copy of the entry of node, or the empty entry.
  PROJECTMEASLISTITEM GetMeasListItem(HTREEITEM node) const;
  // Entries in list order, also those of deleted nodes (marked free: no node, no path).
  std::vector<PROJECTMEASLISTITEM> GetMeasList() const;

  int GetSelectedProjectID() const;
  int GetProjectIdOfItem(HTREEITEM node) const;
  HTREEITEM GetProjectOfItem(HTREEITEM node) const;
  HTREEITEM FindItemByData(HTREEITEM node, std::uint32_t value) const;
  HTREEITEM FindItemInSelectedProject(std::uint32_t value) const;
  HTREEITEM FindItemInProject(HTREEITEM node, std::uint32_t value) const;
  HTREEITEM FindProjectItem(int DataID) const;
  HTREEITEM FindChildByText(HTREEITEM node, const QString& text, bool directOnly) const;
  // The context menu of a node. Without a chooser the menu is shown at the cursor; tests set
  // one that answers the index of the entry to take, or -1 for none.
  using MenuChooser = std::function<int(const std::vector<TREEMENUENTRY>&)>;
  void SetMenuChooser(MenuChooser chooser) { m_menuChooser = std::move(chooser); }
  // The commands that need the page's file dialogs (import, export, export of all rides,
  // renaming a test set) go to this handler with the node, the project's DataID and the
  // node's measurement entry.
  using FileCommandHandler = std::function<void(TREECMD, HTREEITEM, int, const PROJECTMEASLISTITEM&)>;
  void SetFileCommandHandler(FileCommandHandler handler) { m_fileCommands = std::move(handler); }
  // Carries out a context-menu command for `node`.
  void RunMenuCommand(TREECMD cmd, HTREEITEM node);

  void QueueOstrelDownloads(HTREEITEM node, int DataID);
  void CancelOstrelDownloads(HTREEITEM node, int DataID);
  void DeleteOstrelFiles(HTREEITEM node, int DataID);

  // The day-group cache: reset by every click, by the tree loader before each project; the
  // cloud file-list worker empties its caption after adding a list.
  void ResetGroupCache();
  void ClearGroupCaption();

  // --- Clicks and painting -----------------------------------------------------------------
  // True when the point counts as a click on a node: its icon or expand button, with
  // full-row select its text rectangle widened to the right edge, else only its text label.
  bool HitsItemLabel(const QPoint& point) const;
  void PaintTree(QPainter& painter);

  int m_firstColWidth = 0;
  CRGBImageList m_buttonImages;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  struct ROWGEOMETRY {
    QRect row;        // whole row, viewport coordinates
    int imageLeft;
    int textLeft;
    int lineX;        // the x of the node's own dotted vertical line and button
  };

  // Runs f on the user-interface thread and returns its result (a blocking hand-over,
  // ThreadHandOver.h).
  template <class F>
  auto OnGuiThread(F&& f) const -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (QThread::currentThread() == thread()) return f();
    auto* self = const_cast<CCustomTreeChildCtrl*>(this);
    if constexpr (std::is_void_v<R>) {
      HandOverTo(self, [&f] { f(); }, Qt::BlockingQueuedConnection);
    } else {
      R result{};
      HandOverTo(self, [&f, &result] { result = f(); }, Qt::BlockingQueuedConnection);
      return result;
    }
  }

  // The node a left click or double click acts on; `swallowed` when the click does not
  // count and the tree control must not see it.
  struct CLICK {
    QTreeWidgetItem* item;
    bool swallowed;
  };
  CLICK ClickTarget(QMouseEvent* event);
  QTreeWidgetItem* Item(HTREEITEM node) const;
  HTREEITEM NodeOf(const QTreeWidgetItem* item) const;
  // With TVI_SORT a node with a sort time (a recording, a day group) goes behind its siblings
  // of an earlier or equal time and before the undated ones; an undated node goes among the
  // undated ones alphabetically, without regard to case.
  HTREEITEM InsertItemGui(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM insertAfter,
                          std::optional<qint64> sortTime = std::nullopt);
  bool DeleteItemGui(HTREEITEM node);
  void Forget(QTreeWidgetItem* item);
  HTREEITEM InsertMeasurement(HTREEITEM parent, const MEASITEMREAD& read, int kind, std::uint64_t size);
  bool IsCloudDuplicate(HTREEITEM parent, const QString& path, std::uint64_t size) const;
  HTREEITEM DayGroup(HTREEITEM parent, const QString& caption, std::optional<qint64> daySortTime);
  // The caption of a file joining a day group, made distinct from its siblings' captions.
  QString DistinctDayCaption(HTREEITEM group, const MEASITEMREAD& read);
  HTREEITEM FindItemByDataGui(HTREEITEM node, std::uint32_t value) const;
  HTREEITEM FindChildByTextGui(HTREEITEM node, const QString& text, bool directOnly) const;
  HTREEITEM FindInProjectGui(HTREEITEM project, std::uint32_t value) const;
  std::vector<HTREEITEM> ChildrenOf(HTREEITEM node) const;
  void WalkOstrel(HTREEITEM node, int DataID, unsigned message);
  void WalkDeleteOstrel(HTREEITEM node);
  // Deletes the files of a measurement entry: only inside its project's folder, following
  // no link. The first failure is reported in `error`; files that are gone already count
  // as deleted.
  bool DeleteMeasurementFiles(HTREEITEM node, const PROJECTMEASLISTITEM& entry, QString& error) const;
  void DeleteSelectedMeasurement(HTREEITEM node, const PROJECTMEASLISTITEM& entry);
  // Dragging a measurement node onto another project (left button pressed on a measurement
  // node, moved by the drag distance, released on a node of another project).
  void ArmDrag(QTreeWidgetItem* item, const QPoint& point);
  // True while a drag is in progress: the move then belongs to the drag.
  bool TrackDrag(QMouseEvent* event);
  // Ends a drag; with `drop` the node under `point` is the drop target.
  void EndDrag(const QPoint& point, bool drop);
  // Moves the measurement of `dragged` into the kind folder of the project of `target` after
  // the user confirmed it; the node moves only when the file did, else the error is shown.
  void DropMeasurement(HTREEITEM dragged, HTREEITEM target);
  // A device page's drag over `point` of the viewport: the node there becomes the selection
  // and the drop target; 0 where there is none.
  HTREEITEM TrackDeviceDrag(const QPoint& point);
  ROWGEOMETRY Geometry(const QTreeWidgetItem* item) const;
  QRect ButtonRect(const ROWGEOMETRY& g) const;
  bool RowBelowBottom(const QTreeWidgetItem* item) const;
  void PaintRow(QPainter& painter, QTreeWidgetItem* item, const QColor& background);

  CColumnTreeCtrl* m_pOwner = nullptr;
  QObject* m_pMessageTarget = nullptr;
  std::function<QString(int)> m_projectFolder;
  MenuChooser m_menuChooser;
  FileCommandHandler m_fileCommands;
  unsigned m_nStyle = TVS_SHOWSELALWAYS;
  QList<QIcon> m_images;
  int m_nImageSize = 16;

  HTREEITEM m_nextId = 1;
  QHash<HTREEITEM, QTreeWidgetItem*> m_nodes;

  std::vector<PROJECTMEASLISTITEM> m_measList;
  QHash<HTREEITEM, int> m_entryOfNode;
  std::vector<int> m_freeEntries;
  QString m_groupCaption;
  HTREEITEM m_groupNode = 0;
  HTREEITEM m_groupParent = 0;

  // Drag state: the measurement node pressed on and where, whether it is being dragged and
  // the node under the cursor.
  HTREEITEM m_dragNode = 0;
  QPoint m_dragStart;
  bool m_bDragging = false;
  HTREEITEM m_dropTarget = 0;
};
