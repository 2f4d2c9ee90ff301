/*
 * Shows rows in a tree widget, either flat or under group headers made from the distinct texts of
 * one column, with check boxes, sorting, context menus and file drops. m_rows holds the order that
 * row indices refer to, and the tree is its picture. Grouping and sorting change m_rows or
 * m_groups first and then call Relayout, which moves the same row items to their new places. Check
 * changes come back through itemChanged, and OnItemChanged turns them into RowCheckChanged.
 */
#include "controls/CListCtrl_Category_Groups.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "controls/ColumnWidths.h"
#include "core/LanguageStrings.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "core/PrintfNumber.h"

namespace {
// The item types tell rows from group headers; a tree item may be cast to CRowItem only after its
// type was compared with kRowItemType.
constexpr int kRowItemType = QTreeWidgetItem::UserType + 1;
constexpr int kGroupItemType = QTreeWidgetItem::UserType + 2;

// Two cells that both read as numbers (in the user's format or the C format) compare by
// value, any others by their text without regard to case.
int CompareCells(const QString& a, const QString& b) {
  // As numbers 9 comes before 10, while as texts "10" would come before "9".
  const std::optional<double> x = ReadUiNumber(a);
  const std::optional<double> y = ReadUiNumber(b);
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  return QString::compare(a, b, Qt::CaseInsensitive);
}

// One runner serves all lists of the program; while it is set, RunMenu calls it in place of
// QMenu::exec.
CListCtrl_Category_Groups::MenuRunner& MenuRunnerSlot() {
  static CListCtrl_Category_Groups::MenuRunner runner;
  return runner;
}

// Paints the cells as usual and, when grid lines are on, a thin line below and to the right
// of every cell of a row. The texts of the wrapped column wrap at its width, and its cells are
// as high as their wrapped text.
class CGridLineDelegate final : public QStyledItemDelegate {
public:
  // Both settings are held as references to the list's members, so a later change takes effect at
  // the next measuring or painting without telling the delegate.
  CGridLineDelegate(const bool& gridLines, const int& wrappedColumn, QTreeView* view)
      : QStyledItemDelegate(view), m_gridLines(gridLines), m_wrappedColumn(wrappedColumn), m_view(*view) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != m_wrappedColumn) return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem wrapped = option;
    // The text is wrapped to the width of the option's rectangle, so the column's present width
    // goes in there. A height of 0 would make the rectangle invalid, hence at least 1.
    wrapped.rect = QRect(0, 0, m_view.columnWidth(index.column()), std::max(1, option.rect.height()));
    return QStyledItemDelegate::sizeHint(wrapped, index);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_gridLines) return;
    // The view paints its other cells with the same painter, so the pen must be put back.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
  }

protected:
  // Measuring and painting both pass through here, so they agree on which column wraps.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == m_wrappedColumn) option->features |= QStyleOptionViewItem::WrapText;
  }

private:
  const bool& m_gridLines;
  const int& m_wrappedColumn;
  const QTreeView& m_view;
};
}  // namespace

// A row of the list. It knows its index, its group and its item data, and asks the list
// for its text colour whenever it is painted.
class CListCtrl_Category_Groups::CRowItem final : public QTreeWidgetItem {
public:
  explicit CRowItem(CListCtrl_Category_Groups* list) : QTreeWidgetItem(kRowItemType), m_pList(list) {}

  // The colour is asked for only while the list is shown: a hidden list paints nothing, and
  // a list is hidden before its owner is taken down, whose colour function may then use
  // members already gone.
  QVariant data(int column, int role) const override {
    if (role == Qt::ForegroundRole && m_pList->isVisible()) {
      const QColor color = m_pList->RowTextColorOf(m_nRow);
      if (color.isValid()) return QBrush(color);
    }
    // Where the list hides a cell's text, the cell is drawn blank, while a screen reader still
    // gets the stored text.
    if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && m_pList->HidesGroupText(column, m_nGroup))
      return role == Qt::DisplayRole ? QVariant() : QVariant(Text(column));
    return QTreeWidgetItem::data(column, role);
  }
  // The row's text of a column, also where the cell leaves it blank.
  QString Text(int column) const { return QTreeWidgetItem::data(column, Qt::DisplayRole).toString(); }

  CListCtrl_Category_Groups* m_pList;
  // Position in the list's m_rows. Renumber must run after each change of that order, since
  // signals and selection queries report this number.
  int m_nRow = 0;
  // Id of the row's group, or -1 for a row outside the groups.
  int m_nGroup = -1;
  std::intptr_t m_data = 0;
  // The check state last reported. OnItemChanged compares with it to tell a tick from other
  // changes of the item.
  bool m_bChecked = false;
  bool m_bCheckable = true;  // false: the row shows no check box and cannot be ticked
};

CListCtrl_Category_Groups::CListCtrl_Category_Groups(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(0);
  setHeaderLabels({});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAllColumnsShowFocus(true);
  setItemDelegate(new CGridLineDelegate(m_bGridLines, m_nWrappedColumn, this));
  header()->setSectionsMovable(true);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(false);
  header()->setStretchLastSection(false);
  // The header is a widget of its own, so its menu requests arrive by this signal, while those of
  // the rows arrive in contextMenuEvent.
  header()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header(), &QHeaderView::customContextMenuRequested, this,
          [this](const QPoint& pos) { OnContextMenu(header(), header()->mapToGlobal(pos)); });
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // A second click on the sorted column reverses the order, and a click on another column starts
    // ascending. Grouping sets m_nSortColumn to -1, so the first click after it sorts ascending
    // too.
    const bool ascending = column == m_nSortColumn ? !m_bSortAscending : true;
    SortByColumn(column, ascending);
  });
  connect(this, &QTreeWidget::itemChanged, this, &CListCtrl_Category_Groups::OnItemChanged);
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
    // A group header gives -1 here and is not reported as an activated row.
    const int row = RowIndexOf(item);
    if (row >= 0) emit RowActivated(row);
  });
}

// The rows go while the list is still whole: the base class would otherwise remove them
// after this class's members are gone, and a row asked for its colour then would call a
// colour function that no longer exists.
CListCtrl_Category_Groups::~CListCtrl_Category_Groups() {
  // These connections are cut before the rows go, so that clearing the list cannot call what they
  // lead to.
  for (const QMetaObject::Connection& connection : m_fitConnections) disconnect(connection);
  blockSignals(true);
  m_rowColor = nullptr;
  // Deletes the row and header items, so the pointers in m_rows and m_groups dangle until the next
  // two lines drop them.
  clear();
  m_rows.clear();
  m_groups.clear();
}

void CListCtrl_Category_Groups::SetMenuRunner(MenuRunner runner) { MenuRunnerSlot() = std::move(runner); }

// ---- columns ----

int CListCtrl_Category_Groups::InsertColumn(int column, const QString& heading, Qt::Alignment alignment, int width) {
  // Taken before m_columnAlignments grows below, because GetColumnCount answers its size.
  const int count = GetColumnCount();
  // An index out of range moves to the nearest end: with 3 columns, 7 inserts at 3 and -1 at 0.
  column = std::clamp(column, 0, count);
  QStringList headings;
  for (int i = 0; i < count; ++i) headings << headerItem()->text(i);
  headings.insert(column, heading);
  m_columnAlignments.insert(m_columnAlignments.begin() + column, alignment);
  // Existing rows move their texts one column to the right.
  for (CRowItem* row : m_rows) {
    // Goes from right to left, so that each text is copied before it is overwritten: with 3
    // columns and an insertion at 1, column 2 moves to 3 and then 1 to 2. Text also reads what a
    // cell leaves blank.
    for (int i = count; i > column; --i) row->setText(i, row->Text(i - 1));
    row->setText(column, QString());
  }
  setColumnCount(count + 1);
  setHeaderLabels(headings);
  for (int i = 0; i <= count; ++i) {
    // The columns right of the new one have moved by one, so the alignments are set again for the
    // header and all rows, not for the new column alone.
    headerItem()->setTextAlignment(i, m_columnAlignments[i] | Qt::AlignVCenter);
    for (CRowItem* row : m_rows) row->setTextAlignment(i, m_columnAlignments[i] | Qt::AlignVCenter);
  }
  // A column is never narrower than its heading.
  if (width >= 0) setColumnWidth(column, std::max(width, HeadingWidth(header(), heading)));
  return column;
}

int CListCtrl_Category_Groups::GetColumnCount() const { return static_cast<int>(m_columnAlignments.size()); }

QString CListCtrl_Category_Groups::GetColumnHeading(int column) const {
  return column >= 0 && column < GetColumnCount() ? headerItem()->text(column) : QString();
}

// ---- rows ----

CListCtrl_Category_Groups::CRowItem* CListCtrl_Category_Groups::Row(int row) const {
  // Null for an index out of range. The public row methods lean on this as their range check.
  return row >= 0 && row < GetItemCount() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

QTreeWidgetItem* CListCtrl_Category_Groups::RowItem(int row) const { return Row(row); }

int CListCtrl_Category_Groups::RowIndexOf(const QTreeWidgetItem* item) const {
  // The type is tested before the cast, because a group header is a plain QTreeWidgetItem without
  // a row number.
  if (!item || item->type() != kRowItemType) return -1;
  return static_cast<const CRowItem*>(item)->m_nRow;
}

int CListCtrl_Category_Groups::GetItemCount() const { return static_cast<int>(m_rows.size()); }

void CListCtrl_Category_Groups::Renumber(int from) {
  // Rows before `from` keep their numbers: after an insertion at 5 only the rows from 5 on are
  // counted anew.
  for (int i = std::max(from, 0); i < GetItemCount(); ++i) m_rows[static_cast<size_t>(i)]->m_nRow = i;
}

int CListCtrl_Category_Groups::InsertItem(int row, const QString& text) {
  row = std::clamp(row, 0, GetItemCount());
  auto* item = new CRowItem(this);
  // The item is filled before it joins the tree. Until then it belongs to no view, so these
  // settings raise no itemChanged.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (m_bCheckBoxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
  for (int i = 0; i < GetColumnCount(); ++i) item->setTextAlignment(i, m_columnAlignments[i] | Qt::AlignVCenter);
  item->setText(0, text);
  if (m_bCheckBoxes) item->setCheckState(0, Qt::Unchecked);
  // Silences the signals of the list itself; its model is another object, so the view still learns
  // of the new row.
  const QSignalBlocker blocker(this);
  if (m_bGroupView) {
    addTopLevelItem(item);  // outside the groups until the next grouping
  } else {
    // Without groups the top level of the tree has the same order as m_rows, so one index serves
    // both.
    insertTopLevelItem(row, item);
  }
  m_rows.insert(m_rows.begin() + row, item);
  Renumber(row);
  return row;
}

bool CListCtrl_Category_Groups::DeleteItem(int row) {
  CRowItem* item = Row(row);
  if (!item) return false;
  // Read while the item still exists. Group ids start at 0, so -1 finds no group in
  // DropGroupIfEmpty.
  const int groupId = m_bGroupView ? item->m_nGroup : -1;
  // The pointer leaves m_rows before the item is deleted, so that nothing reached during the
  // deletion finds a dying item there.
  m_rows.erase(m_rows.begin() + row);
  delete item;  // leaves its place in the tree
  Renumber(row);
  DropGroupIfEmpty(groupId);
  return true;
}

void CListCtrl_Category_Groups::DropGroupIfEmpty(int groupId) {
  // A group whose last row went leaves no header behind.
  const GROUP* group = FindGroup(groupId);
  if (!group || !GetGroupRows(groupId).empty()) return;
  // Fetched before the erase, after which `group` points to the next entry or past the end.
  QTreeWidgetItem* header = group->pItem;
  m_groups.erase(m_groups.begin() + (group - m_groups.data()));
  delete header;
}

void CListCtrl_Category_Groups::DeleteAllItems() {
  const QSignalBlocker blocker(this);
  // Rows go before their headers: a header deletes its children along with itself, so in the other
  // order the rows would be deleted twice.
  for (CRowItem* item : m_rows) delete item;
  m_rows.clear();
  // Groups without rows leave no headers behind, as when their last row is deleted.
  for (GROUP& group : m_groups) delete group.pItem;
  // m_bGroupView stays as it was, so in a grouped list new rows stand outside the groups until
  // GroupByColumn or RemoveAllGroups runs.
  m_groups.clear();
}

bool CListCtrl_Category_Groups::SetItemText(int row, int column, const QString& text) {
  CRowItem* item = Row(row);
  // Column 0 is accepted even before the first InsertColumn, as InsertItem stores its text there
  // in that case too.
  if (!item || column < 0 || column >= std::max(GetColumnCount(), 1)) return false;
  const QSignalBlocker blocker(this);
  item->setText(column, text);
  return true;
}

QString CListCtrl_Category_Groups::GetItemText(int row, int column) const {
  const CRowItem* item = Row(row);
  if (!item || column < 0 || column >= std::max(GetColumnCount(), 1)) return {};
  // Answers the stored text even where the cell is drawn blank; GroupByColumn depends on this when
  // the list is already grouped.
  return item->Text(column);
}

bool CListCtrl_Category_Groups::SetItemData(int row, std::intptr_t data) {
  CRowItem* item = Row(row);
  if (!item) return false;
  item->m_data = data;
  return true;
}

std::intptr_t CListCtrl_Category_Groups::GetItemData(int row) const {
  const CRowItem* item = Row(row);
  // An index out of range also gives 0, which cannot be told from a stored 0.
  return item ? item->m_data : 0;
}

bool CListCtrl_Category_Groups::GetCheck(int row) const {
  const CRowItem* item = Row(row);
  return item && m_bCheckBoxes && item->checkState(0) == Qt::Checked;
}

bool CListCtrl_Category_Groups::SetCheck(int row, bool checked) {
  CRowItem* item = Row(row);
  if (!item || !m_bCheckBoxes || !item->m_bCheckable) return false;
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);  // reported through itemChanged
  return true;
}

bool CListCtrl_Category_Groups::SetCheckable(int row, bool checkable) {
  CRowItem* item = Row(row);
  if (!item) return false;
  // The tick is removed while the row still counts as checkable, since SetCheck refuses
  // afterwards. A ticked row therefore reports its change to unticked before the box disappears.
  if (!checkable) SetCheck(row, false);
  item->m_bCheckable = checkable;
  if (m_bCheckBoxes) ShowCheckBox(*item, checkable);
  return true;
}

bool CListCtrl_Category_Groups::IsCheckable(int row) const {
  const CRowItem* item = Row(row);
  return item && item->m_bCheckable;
}

void CListCtrl_Category_Groups::ShowCheckBox(CRowItem& item, bool show) {
  // Showing or hiding a box is no action of the user, so it raises no RowCheckChanged.
  const QSignalBlocker blocker(this);
  item.setFlags(show ? item.flags() | Qt::ItemIsUserCheckable : item.flags() & ~Qt::ItemIsUserCheckable);
  if (show) {
    // A box that appears starts unticked, whatever the row showed before.
    item.setCheckState(0, Qt::Unchecked);
  } else {
    item.setData(0, Qt::CheckStateRole, QVariant());  // no check state: no check box is drawn
  }
  // OnItemChanged did not run for the silenced change, so the remembered state is set by hand. A
  // stale true would make it take the next tick for no change and not report it.
  item.m_bChecked = false;
}

void CListCtrl_Category_Groups::OnItemChanged(QTreeWidgetItem* treeItem, int column) {
  // The check box lives in column 0, so changes in other columns cannot concern it.
  if (column != 0 || !treeItem || treeItem->type() != kRowItemType) return;
  auto* item = static_cast<CRowItem*>(treeItem);
  const bool checked = m_bCheckBoxes && item->checkState(0) == Qt::Checked;
  // itemChanged also comes for a new text or alignment; such a change leaves the tick as
  // remembered and ends here.
  if (checked == item->m_bChecked) return;
  // Stored before the signal, so that a slot which calls SetCheck again is compared with the new
  // state.
  item->m_bChecked = checked;
  emit RowCheckChanged(item->m_nRow, checked);
}

std::vector<int> CListCtrl_Category_Groups::GetSelectedRows() const {
  std::vector<int> rows;
  // Walking m_rows gives ascending indices, in whatever order the rows were selected or the groups
  // show them.
  for (const CRowItem* item : m_rows) {
    if (item->isSelected()) rows.push_back(item->m_nRow);
  }
  return rows;
}

int CListCtrl_Category_Groups::GetSelectedCount() const { return static_cast<int>(GetSelectedRows().size()); }

bool CListCtrl_Category_Groups::SetItemSelected(int row, bool selected) {
  CRowItem* item = Row(row);
  if (!item) return false;
  item->setSelected(selected);
  return true;
}

void CListCtrl_Category_Groups::SetSingleSelection(bool single) {
  setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void CListCtrl_Category_Groups::SetCheckBoxes(bool on) {
  if (on == m_bCheckBoxes) return;
  m_bCheckBoxes = on;
  // Rows marked as not checkable stay without a box. Ticks do not survive switching the boxes off
  // and on, and their loss is not reported.
  for (CRowItem* item : m_rows) ShowCheckBox(*item, on && item->m_bCheckable);
}

void CListCtrl_Category_Groups::SetGridLines(bool on) {
  m_bGridLines = on;
  // The delegate reads m_bGridLines through its reference, so a repaint is enough.
  viewport()->update();
}

void CListCtrl_Category_Groups::SetAcceptFileDrops(bool on) {
  setAcceptDrops(on);
  // In a scroll area the viewport is the widget under the mouse, so it must accept drops too; the
  // drag handlers ask the list's own flag.
  viewport()->setAcceptDrops(on);
}

void CListCtrl_Category_Groups::SetRowTextColorFunction(RowColorFunction function) {
  m_rowColor = std::move(function);
  // Colours are not stored in the items but asked for while painting, so a repaint brings in the
  // new function.
  viewport()->update();
}

// Without a function the colour is invalid, and the row falls back to its ordinary text colour.
QColor CListCtrl_Category_Groups::RowTextColorOf(int row) const { return m_rowColor ? m_rowColor(row) : QColor(); }

QColor CListCtrl_Category_Groups::GetRowTextColor(int row) const {
  const CRowItem* item = Row(row);
  return item ? RowTextColorOf(item->m_nRow) : QColor();
}

// ---- groups ----

const CListCtrl_Category_Groups::GROUP* CListCtrl_Category_Groups::FindGroup(int groupId) const {
  // The answer points into m_groups and must not be used after a group was added or removed.
  for (const GROUP& group : m_groups) {
    if (group.nId == groupId) return &group;
  }
  return nullptr;
}

int CListCtrl_Category_Groups::GetGroupCount() const { return static_cast<int>(m_groups.size()); }

std::vector<int> CListCtrl_Category_Groups::GetGroupIds() const {
  std::vector<int> ids;
  for (const GROUP& group : m_groups) ids.push_back(group.nId);
  return ids;
}

QString CListCtrl_Category_Groups::GetGroupHeader(int groupId) const {
  const GROUP* group = FindGroup(groupId);
  return group ? group->strHeader : QString();
}

QTreeWidgetItem* CListCtrl_Category_Groups::GroupItem(int groupId) const {
  const GROUP* group = FindGroup(groupId);
  return group ? group->pItem : nullptr;
}

int CListCtrl_Category_Groups::GetRowGroup(int row) const {
  const CRowItem* item = Row(row);
  return item && m_bGroupView ? item->m_nGroup : -1;
}

std::vector<int> CListCtrl_Category_Groups::GetGroupRows(int groupId) const {
  std::vector<int> rows;
  // An unknown id ends here. Without this test, -1 would collect the rows that belong to no group.
  if (!FindGroup(groupId)) return rows;
  for (const CRowItem* item : m_rows) {
    if (item->m_nGroup == groupId) rows.push_back(item->m_nRow);
  }
  return rows;
}

bool CListCtrl_Category_Groups::IsGroupCollapsed(int groupId) const {
  const GROUP* group = FindGroup(groupId);
  // Asks the header item, which follows the user's clicks at once; bCollapsed catches up in
  // Relayout and ExpandAllGroups.
  return group && group->pItem && !group->pItem->isExpanded();
}

void CListCtrl_Category_Groups::ClearGroups() {
  // The group items themselves are deleted by Relayout once the rows have left them.
  for (CRowItem* item : m_rows) item->m_nGroup = -1;
}

// Places the rows: at the top level in list order without groups, else into their groups in
// list order, groups in their order, rows without a group after them. Selection, the current
// row and the groups' collapsed states are kept.
void CListCtrl_Category_Groups::Relayout() {
  // Selection and current row are remembered as indices, which hold to the end because m_rows is
  // not changed here. After a reordering, Renumber must therefore have run before this call.
  const std::vector<int> selected = GetSelectedRows();
  const int current = RowIndexOf(currentItem());
  for (GROUP& group : m_groups) {
    // A header that GroupByColumn has just made is not in the tree yet and has no state to read,
    // so its bCollapsed stays as it is.
    if (group.pItem && group.pItem->treeWidget()) group.bCollapsed = !group.pItem->isExpanded();
  }

  // Taking the items out and putting them back would otherwise look like changes of selection and
  // current row to the list's listeners.
  const QSignalBlocker blocker(this);
  // Header widgets are removed while their items still have a place in the tree, because the view
  // finds a widget by the item's position. AddTaskLink makes new ones below.
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->type() == kGroupItemType) removeItemWidget(topLevelItem(i), 0);
  }
  for (QTreeWidgetItem* taken : invisibleRootItem()->takeChildren()) {
    if (taken->type() == kGroupItemType) {
      // The rows leave the old header before it may be deleted, since it would take its children
      // with it while m_rows still points to them.
      taken->takeChildren();
      // A group item no longer in m_groups is deleted here.
      const bool kept = std::any_of(m_groups.begin(), m_groups.end(),
                                    [taken](const GROUP& g) { return g.pItem == taken; });
      if (!kept) delete taken;
    }
  }

  setRootIsDecorated(m_bGroupView);
  std::unordered_map<int, QTreeWidgetItem*> groupItems;
  if (m_bGroupView) {
    for (GROUP& group : m_groups) {
      addTopLevelItem(group.pItem);
      // The spanning is kept by the view, so it can be set only once the header is in the tree.
      group.pItem->setFirstColumnSpanned(true);
      groupItems.emplace(group.nId, group.pItem);
    }
  }
  for (CRowItem* item : m_rows) {
    // An id of -1 is never in the map, and without grouping the map is empty; both lead to the top
    // level.
    const auto found = groupItems.find(item->m_nGroup);
    if (found != groupItems.end()) {
      found->second->addChild(item);
    } else {
      addTopLevelItem(item);
    }
  }
  if (m_bGroupView) {
    for (GROUP& group : m_groups) {
      group.pItem->setExpanded(!group.bCollapsed);
      AddTaskLink(group);
    }
  }
  // Items lose their selection when they leave the tree, so it is put back from the remembered
  // indices.
  for (int row : selected) m_rows[static_cast<size_t>(row)]->setSelected(true);
  // NoUpdate moves the current row alone; the default way of setting it would replace the
  // selection just restored.
  if (current >= 0) setCurrentItem(m_rows[static_cast<size_t>(current)], 0, QItemSelectionModel::NoUpdate);
}

// The group header: its text, and beside it the task link that ticks every row.
void CListCtrl_Category_Groups::AddTaskLink(GROUP& group) {
  auto* widget = new QWidget;
  // The header item carries the same text underneath, and the filled background covers it.
  widget->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(2, 0, 6, 0);
  auto* title = new QLabel(group.strHeader, widget);
  title->setObjectName(QStringLiteral("groupHeader"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  // The label reads its text as HTML, so the UI text is escaped before it goes in.
  auto* link = new QLabel(QStringLiteral("<a href=\"group\">%1</a>").arg(UiTextOfId(125).toHtmlEscaped()), widget);
  link->setObjectName(QStringLiteral("groupTaskLink"));
  link->setTextFormat(Qt::RichText);
  // The link keeps the id and not the group, because `group` refers to an element of m_groups that
  // may move or vanish when groups are deleted.
  const int id = group.nId;
  connect(link, &QLabel::linkActivated, this, [this, id] { CheckGroup(id, true); });
  // The link stands right after the title: the header row spans every column, and where the
  // columns are wider than the list, its right end lies beyond the visible part.
  layout->addWidget(title);
  layout->addSpacing(3 * fontMetrics().averageCharWidth());
  layout->addWidget(link);
  layout->addStretch(1);
  // From here on the view owns the widget and deletes it when it is removed or replaced.
  setItemWidget(group.pItem, 0, widget);
}

bool CListCtrl_Category_Groups::GroupByColumn(int column) {
  m_nGroupColumn = column;
  header()->setSortIndicatorShown(false);
  // The rows keep their order, but the list no longer counts as sorted by a column.
  m_nSortColumn = -1;
  setUpdatesEnabled(false);
  ClearGroups();
  // The old headers remain in the tree until Relayout finds them missing from m_groups and deletes
  // them. They still exist while the new ones are made, so no new header can have an old one's
  // address and be mistaken for it.
  m_groups.clear();
  // An empty list is not grouped; the answer is then false.
  m_bGroupView = GetItemCount() > 0;
  if (m_bGroupView) {
    std::vector<GROUP> groups;
    for (CRowItem* item : m_rows) {
      const QString text = GetItemText(item->m_nRow, column);
      // Groups stand in the order of first appearance and differ by exact text, case included. The
      // cells B, A, B give group 0 "B" with rows 0 and 2 and group 1 "A" with row 1.
      auto found = std::find_if(groups.begin(), groups.end(), [&](const GROUP& g) { return g.strHeader == text; });
      if (found == groups.end()) {
        GROUP group;
        group.nId = static_cast<int>(groups.size());
        group.strHeader = text;
        group.pItem = new QTreeWidgetItem(kGroupItemType);
        group.pItem->setText(0, text);
        // Enabled but not selectable, so a header does not become part of a selection.
        group.pItem->setFlags(Qt::ItemIsEnabled);
        groups.push_back(group);
        // push_back may have moved the elements, so the iterator is taken anew.
        found = groups.end() - 1;
      }
      item->m_nGroup = found->nId;
    }
    m_groups = std::move(groups);
  }
  Relayout();
  setUpdatesEnabled(true);
  viewport()->update();
  return m_bGroupView;
}

void CListCtrl_Category_Groups::RemoveAllGroups() {
  ClearGroups();
  m_groups.clear();
  m_bGroupView = false;
  // With m_groups empty, this deletes the headers and puts the rows back at the top level in the
  // order of m_rows.
  Relayout();
  viewport()->update();
}

void CListCtrl_Category_Groups::CheckGroup(int groupId, bool checked) {
  if (!m_bCheckBoxes) return;
  // SetCheck passes over rows that cannot be ticked, and each row whose state changes is reported
  // by its own RowCheckChanged.
  for (int row : GetGroupRows(groupId)) SetCheck(row, checked);
}

void CListCtrl_Category_Groups::DeleteGroup(int groupId) {
  if (!FindGroup(groupId)) return;
  // The last row's deletion takes the header with it; a group without rows goes at once.
  const std::vector<int> rows = GetGroupRows(groupId);
  // From the last row to the first, because a deletion renumbers the rows behind it: of rows 2 and
  // 5, deleting 2 first would turn 5 into 4, and index 5 would hit the former row 6.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteItem(*it);
  DropGroupIfEmpty(groupId);
}

void CListCtrl_Category_Groups::ExpandAllGroups(bool expand) {
  for (GROUP& group : m_groups) {
    group.pItem->setExpanded(expand);
    group.bCollapsed = !expand;
  }
}

void CListCtrl_Category_Groups::SortByColumn(int column, bool ascending) {
  if (column < 0 || column >= GetColumnCount()) return;
  // Rows with equal cells keep their order, in descending sorts as well because the comparison is
  // turned round and not the result. Sorting by one column and then by another thus leaves the
  // first order within equal cells.
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](const CRowItem* a, const CRowItem* b) {
    const int order = CompareCells(a->Text(column), b->Text(column));
    return ascending ? order < 0 : order > 0;
  });
  // Must come before Relayout, which remembers the selection by these numbers.
  Renumber();
  m_nSortColumn = column;
  m_bSortAscending = ascending;
  // In a grouped list the rows are reordered within their groups, while the groups keep their own
  // order.
  Relayout();
  header()->setSortIndicatorShown(true);
  header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- context menus ----

int CListCtrl_Category_Groups::GroupHitTest(const QPoint& viewportPos, bool& onRow) const {
  onRow = false;
  QTreeWidgetItem* item = itemAt(viewportPos);
  if (!item) return -1;
  if (item->type() == kRowItemType) {
    onRow = true;
    return static_cast<CRowItem*>(item)->m_nGroup;
  }
  // A header item does not know its id, so it is found by its address among the groups.
  for (const GROUP& group : m_groups) {
    if (group.pItem == item) return group.nId;
  }
  return -1;
}

QAction* CListCtrl_Category_Groups::RunMenu(QMenu& menu, const QPoint& globalPos) {
  // The runner stands in for the menu's own loop and, like exec, answers the chosen action or
  // null.
  if (MenuRunnerSlot()) return MenuRunnerSlot()(menu, globalPos);
  return menu.exec(globalPos);
}

void CListCtrl_Category_Groups::OnContextMenu(QWidget* window, const QPoint& globalPos) {
  // contextMenuEvent passes this point in place of a mouse position when the menu was asked for by
  // key; both branches below then open no menu.
  const bool fromKeyboard = globalPos == QPoint(-1, -1);
  auto addCommand = [](QMenu& menu, const QString& text, int command) {
    // The command number travels in the action, so the choice is recognised without comparing
    // translated texts.
    menu.addAction(text)->setData(command);
  };

  if (window == header()) {
    if (fromKeyboard) return;
    // The user can move columns, so the position is turned into the logical index that the other
    // methods expect. It is negative beside the last column.
    const int column = header()->logicalIndexAt(header()->mapFromGlobal(globalPos));
    if (column < 0) return;
    QMenu menu(this);
    addCommand(menu, UiTextOfId(126) + ' ' + GetColumnHeading(column), kCmdGroupByColumn);
    if (m_bGroupView) addCommand(menu, UiTextOfId(127), kCmdHeaderDisableGrouping);
    QAction* chosen = RunMenu(menu, globalPos);
    // 0 stands for a menu closed without a choice, so no command may have this value.
    const int command = chosen ? chosen->data().toInt() : 0;
    if (command == kCmdGroupByColumn) GroupByColumn(column);
    if (command == kCmdHeaderDisableGrouping) RemoveAllGroups();
    return;
  }

  if (!m_bGroupView || fromKeyboard) return;
  bool onRow = false;
  const int groupId = GroupHitTest(viewport()->mapFromGlobal(globalPos), onRow);
  const QString groupHeader = GetGroupHeader(groupId);
  QMenu menu(this);
  // Not met on empty space or on a row outside the groups; the commands for a single group are
  // then left out.
  if (FindGroup(groupId)) {
    addCommand(menu, UiTextOfId(130) + ' ' + groupHeader, kCmdCheckGroup);
    addCommand(menu, UiTextOfId(131) + ' ' + groupHeader, kCmdUncheckGroup);
    addCommand(menu, UiTextOfId(132) + ' ' + groupHeader, kCmdDeleteGroup);
    menu.addSeparator();
  }
  // Offered on a header or on empty space, but not on a row.
  if (!onRow) {
    addCommand(menu, UiTextOfId(133), kCmdExpandAllGroups);
    addCommand(menu, UiTextOfId(134), kCmdCollapseAllGroups);
  }
  addCommand(menu, UiTextOfId(127), kCmdDisableGrouping);

  QAction* chosen = RunMenu(menu, globalPos);
  switch (chosen ? chosen->data().toInt() : 0) {
    case kCmdCheckGroup: CheckGroup(groupId, true); break;
    case kCmdUncheckGroup: CheckGroup(groupId, false); break;
    case kCmdDeleteGroup: DeleteGroup(groupId); break;
    case kCmdExpandAllGroups: ExpandAllGroups(true); break;
    case kCmdCollapseAllGroups: ExpandAllGroups(false); break;
    case kCmdDisableGrouping: RemoveAllGroups(); break;
    default: break;
  }
}

void CListCtrl_Category_Groups::contextMenuEvent(QContextMenuEvent* event) {
  // A menu asked for by key is marked with (-1, -1), since its position says nothing about the row
  // under the mouse.
  OnContextMenu(this, event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
  // Accepted even if no menu was opened, so that the request does not go on to the parent widget.
  event->accept();
}

// ---- keys and dropped files ----

void CListCtrl_Category_Groups::keyPressEvent(QKeyEvent* event) {
  // The list deletes nothing itself but tells its parent, and the key still reaches the base
  // class.
  if (event->key() == Qt::Key_Delete) PostMessage(parentWidget(), WM_DELETE_SELECTED_MEAS, 0, 0);
  QTreeWidget::keyPressEvent(event);
}

// ---- a lower list keeps its current row in sight ----

// Where a list gets lower (a panel beside or under it grew), the current row that was in
// sight stays in sight; a row the user scrolled away from is left where it is.
void CListCtrl_Category_Groups::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  const int lost = event->oldSize().height() - event->size().height();
  QTreeWidgetItem* current = currentItem();
  if (lost <= 0 || current == nullptr) return;
  const QRect row = visualItemRect(current);
  // Say the height falls from 300 to 200, so `lost` is 100. A row ending at 250 was in sight and
  // now lies below the edge, so it is scrolled to; one ending at 350 was out of sight before and
  // stays.
  if (row.isValid() && row.top() >= 0 && row.bottom() < viewport()->height() + lost &&
      row.bottom() >= viewport()->height())
    scrollToItem(current, QAbstractItemView::EnsureVisible);
}

// ---- dragging rows out ----

void CListCtrl_Category_Groups::mousePressEvent(QMouseEvent* event) {
  m_nPressedRow = -1;
  if (m_bRowDragging && event->button() == Qt::LeftButton) {
    m_pressPoint = event->position().toPoint();
    // A press on a header or on empty space leaves -1, from which no drag can start.
    m_nPressedRow = RowIndexOf(itemAt(m_pressPoint));
  }
  QTreeWidget::mousePressEvent(event);
}

void CListCtrl_Category_Groups::mouseMoveEvent(QMouseEvent* event) {
  // A shorter movement still counts as a click. Once the drag starts, the base class does not see
  // the move, so it does not extend the selection at the same time.
  if (m_nPressedRow >= 0 && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    // One drag per press; the owner's drag runs before this handler returns.
    emit RowDragStarted(std::exchange(m_nPressedRow, -1));
    return;
  }
  // The button may have been released outside the list; a move without it ends the press, so that
  // a later one cannot start a drag from the old row.
  if (!(event->buttons() & Qt::LeftButton)) m_nPressedRow = -1;
  QTreeWidget::mouseMoveEvent(event);
}

namespace {
QStringList LocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    // Links to other places, such as web pages, are passed over; a mixed drag yields its local
    // files alone.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}
}  // namespace

void CListCtrl_Category_Groups::dragEnterEvent(QDragEnterEvent* event) {
  // A drag without a local file, or one while drops are off, is left to the base class.
  if (acceptDrops() && !LocalFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QTreeWidget::dragEnterEvent(event);
}

void CListCtrl_Category_Groups::dragMoveEvent(QDragMoveEvent* event) {
  // Qt asks again while the drag moves over the list, so the test of dragEnterEvent is repeated
  // for each move.
  if (acceptDrops() && !LocalFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QTreeWidget::dragMoveEvent(event);
}

void CListCtrl_Category_Groups::dropEvent(QDropEvent* event) {
  const QStringList paths = LocalFiles(event->mimeData());
  if (!acceptDrops() || paths.isEmpty()) {
    QTreeWidget::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  // The parent gets the paths as the message's payload; the list itself opens no file and adds no
  // row.
  SendMessage(parentWidget(), WM_DROPFILES, 0, 0, MakeMessagePayload(paths));
}
