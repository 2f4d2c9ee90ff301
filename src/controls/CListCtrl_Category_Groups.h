#pragma once
// The grouping list of the pages: a report list with check boxes, full-row selection, grid
// lines, movable columns and sorting by a click on a column header, whose rows can be shown
// in collapsible groups, one group per distinct text of a column.
//
// Rows are addressed by their index in the list, as in a report list; grouping changes only
// how they are shown. Sorting by a header click reorders the rows, so callers that need to
// find their own record for a row keep its key in the row's item data.
//
// Program additions:
// - GroupByColumn and the context menus of the header and the groups, in the UI language.
// - The Delete key posts WM_DELETE_SELECTED_MEAS (wParam 0, lParam 0) to the parent widget,
//   whether or not rows are selected; the parent decides what to delete.
// - With file drops switched on (SetAcceptFileDrops), files dropped on the list are sent to
//   the parent widget as WM_DROPFILES with their local paths as a QStringList payload.
// - With row dragging switched on (SetRowDragging), a row pressed with the left button and
//   moved by the drag distance emits RowDragStarted; the owner runs the drag itself.
#include <QColor>
#include <QHash>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QMenu;

class CListCtrl_Category_Groups : public QTreeWidget {
  Q_OBJECT
public:
  // Commands of the context menus.
  enum : int {
    kCmdGroupByColumn = 1,
    kCmdHeaderDisableGrouping = 2,
    kCmdCheckGroup = 3,
    kCmdUncheckGroup = 4,
    kCmdDeleteGroup = 5,
    kCmdExpandAllGroups = 7,
    kCmdCollapseAllGroups = 8,
    kCmdDisableGrouping = 9,
  };

  explicit CListCtrl_Category_Groups(QWidget* parent = nullptr);
  ~CListCtrl_Category_Groups() override;

  // Columns.
  // Inserts a column before `column` (at the end when `column` is past it) with its heading,
  // text alignment and width in pixels (-1 keeps the default width). Returns its index.
  int InsertColumn(int column, const QString& heading, Qt::Alignment alignment = Qt::AlignLeft, int width = -1);
  int GetColumnCount() const;
  QString GetColumnHeading(int column) const;
  // With fitting on, every column is as wide as its heading and its widest cell and follows
  // them as texts, rows and groups change (on the next turn of the event loop); the last
  // column takes what the list's width leaves beyond that. After each fit that changes it,
  // NeededWidthChanged tells the width the list needs to show every column and group header
  // whole without scrolling sideways.
  void SetFitColumnsToContents(bool on);
  int NeededWidth() const noexcept { return m_nNeededWidth; }
  // Fits the columns now (fitting on or not) and answers the width the list needs.
  int FitColumnsToContents();
  // With this on, while the list is grouped the rows of a group leave their cell of the
  // grouping column blank: their group's header, which spans the row, names them. The text
  // stays the row's (GetItemText, sorting, grouping) and assistive tools read it from the cell.
  void SetGroupTextInHeaderOnly(bool on);

  // Wrapping. The texts of one column (-1, the default: none) wrap at its width onto further
  // lines, and each row is as high as its text there needs; the other columns keep one line.
  void SetWrappedColumn(int column);
  // The widths the texts of `column`'s rows need, cell margins included: the widest on one
  // line, and the widest part of any that cannot be broken (a long word); 0 without texts.
  struct TEXTWIDTHS {
    int oneLine = 0;
    int unbreakable = 0;
  };
  TEXTWIDTHS ColumnTextWidths(int column) const;

  // Rows. An index outside the list makes setters answer false and getters give empty values.
  int GetItemCount() const;
  // Inserts a row with the text of column 0 before `row`; a row at or past the end appends.
  // Returns the new row's index. While the list is grouped, a new row stands outside the
  // groups until the list is grouped again.
  int InsertItem(int row, const QString& text);
  bool DeleteItem(int row);
  void DeleteAllItems();
  bool SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  bool SetItemData(int row, std::intptr_t data);
  std::intptr_t GetItemData(int row) const;
  // The row's check box; false when the list has no check boxes.
  bool GetCheck(int row) const;
  // Refused (false) for a row that is not checkable.
  bool SetCheck(int row, bool checked);
  // A row that is not checkable shows no check box, is unticked and cannot be ticked, neither
  // by the user nor by SetCheck or its group's "tick all". Rows are checkable when inserted.
  bool SetCheckable(int row, bool checkable);
  bool IsCheckable(int row) const;

  // Selection.
  std::vector<int> GetSelectedRows() const;
  int GetSelectedCount() const;
  bool SetItemSelected(int row, bool selected);
  void SetSingleSelection(bool single);

  // Settings of the list (check boxes and grid lines are on from construction).
  void SetCheckBoxes(bool on);
  bool HasCheckBoxes() const noexcept { return m_bCheckBoxes; }
  void SetGridLines(bool on);
  bool HasGridLines() const noexcept { return m_bGridLines; }
  void SetAcceptFileDrops(bool on);
  void SetRowDragging(bool on) noexcept { m_bRowDragging = on; }

  // Text colour of each row, asked for whenever the row is painted; an invalid colour keeps
  // the default. The function gets the row's index. It is not called while the list is
  // hidden (also not while its parent is closed or destroyed) nor while the list is destroyed.
  using RowColorFunction = std::function<QColor(int row)>;
  void SetRowTextColorFunction(RowColorFunction function);
  // The text colour the row is painted with now (invalid: the default).
  QColor GetRowTextColor(int row) const;

  // Grouping. Groups are numbered 0, 1, ... in the order GroupByColumn made them; a deleted
  // group leaves a gap in the numbers.
  // Puts each row into the group of its text in `column` (exact comparison; groups in the
  // order of the first row of each text, headed by that text, each with a task link that
  // ticks all its rows). Clears the sort arrow. An empty list switches the group view off
  // and answers false.
  bool GroupByColumn(int column);
  // Removes all groups and switches the group view off.
  void RemoveAllGroups();
  bool IsGroupViewEnabled() const noexcept { return m_bGroupView; }
  int GetGroupCount() const;
  std::vector<int> GetGroupIds() const;
  QString GetGroupHeader(int groupId) const;
  // The group of a row, -1 when it stands in none.
  int GetRowGroup(int row) const;
  std::vector<int> GetGroupRows(int groupId) const;
  bool IsGroupCollapsed(int groupId) const;
  // Ticks or clears the check box of every row of the group (lists with check boxes only).
  void CheckGroup(int groupId, bool checked);
  // Deletes every row of the group from the list and removes the group.
  void DeleteGroup(int groupId);
  void ExpandAllGroups(bool expand);

  // Sorts the rows by the texts of a column (numbers by value), stable, and shows the sort
  // arrow. A header click sorts by that column, ascending first, then alternating.
  void SortByColumn(int column, bool ascending);

  // The context menu for a right click at `globalPos` on `window` (the header or the rows'
  // area); a position of (-1, -1) stands for the menu key.
  void OnContextMenu(QWidget* window, const QPoint& globalPos);

  // Runs a context menu and answers the chosen action (nullptr: none). Replaces the
  // interactive menu for tests; an empty runner restores it.
  using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
  static void SetMenuRunner(MenuRunner runner);

  // The tree items behind a row and a group header (nullptr when there is none).
  QTreeWidgetItem* RowItem(int row) const;
  QTreeWidgetItem* GroupItem(int groupId) const;

signals:
  // The check box of a row was ticked or cleared, by the user or by the program.
  void RowCheckChanged(int row, bool checked);
  // A row was activated (double click or Enter).
  void RowActivated(int row);
  // The user began to drag `row` (row dragging on).
  void RowDragStarted(int row);
  // The width the list needs changed (fitting on), see SetFitColumnsToContents.
  void NeededWidthChanged(int width);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  class CRowItem;
  struct GROUP {
    int nId = 0;
    QString strHeader;
    QTreeWidgetItem* pItem = nullptr;
    bool bCollapsed = false;
  };

  CRowItem* Row(int row) const;
  void ShowCheckBox(CRowItem& item, bool show);
  QColor RowTextColorOf(int row) const;
  int RowIndexOf(const QTreeWidgetItem* item) const;
  const GROUP* FindGroup(int groupId) const;
  // Removes the header of a group that has no rows left.
  void DropGroupIfEmpty(int groupId);
  void Renumber(int from = 0);
  void Relayout();
  void ClearGroups();
  void AddTaskLink(GROUP& group);
  // The group under a point of the viewport; `onRow` tells whether the point lies on a row.
  int GroupHitTest(const QPoint& viewportPos, bool& onRow) const;
  QAction* RunMenu(QMenu& menu, const QPoint& globalPos);
  // Whether the cell of a row in group `groupId` leaves the text of `column` blank.
  bool HidesGroupText(int column, int groupId) const;
  // A fit on the next turn of the event loop (fitting on); several changes ask for one.
  void ScheduleFit();
  // The width column 0 of a row or group header needs left of its text: the tree's indent.
  int IndentOf(const QTreeWidgetItem* item) const;
  void OnItemChanged(QTreeWidgetItem* item, int column);

  std::vector<CRowItem*> m_rows;
  std::vector<GROUP> m_groups;
  std::vector<Qt::Alignment> m_columnAlignments;
  bool m_bGroupView = false;
  bool m_bCheckBoxes = true;
  bool m_bGridLines = true;
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
  RowColorFunction m_rowColor;
  bool m_bRowDragging = false;
  int m_nGroupColumn = -1;  // the column GroupByColumn grouped by
  bool m_bGroupTextInHeaderOnly = false;
  bool m_bFitColumns = false;
  bool m_bFitPending = false;
  int m_nNeededWidth = 0;
  int m_nWrappedColumn = -1;
  QMetaObject::Connection m_wrapConnection;
  // The widths of texts already measured, in the style and font named by m_textWidthsOf: the
  // page asks for them at every resize, and laying a text out is what costs.
  mutable QHash<QString, TEXTWIDTHS> m_textWidths;
  mutable QString m_textWidthsOf;
  std::vector<QMetaObject::Connection> m_fitConnections;
  int m_nPressedRow = -1;  // the row a drag may start from, -1 none
  QPoint m_pressPoint;
};
