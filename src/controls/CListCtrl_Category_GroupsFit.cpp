// The grouping list's columns fitted to their texts, and the width the list then needs.
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "controls/CListCtrl_Category_Groups.h"

bool CListCtrl_Category_Groups::HidesGroupText(int column, int groupId) const {
  return m_bGroupTextInHeaderOnly && m_bGroupView && groupId >= 0 && column == m_nGroupColumn;
}

void CListCtrl_Category_Groups::SetGroupTextInHeaderOnly(bool on) {
  m_bGroupTextInHeaderOnly = on;
  viewport()->update();
  ScheduleFit();
}

void CListCtrl_Category_Groups::SetFitColumnsToContents(bool on) {
  if (on == m_bFitColumns) return;
  m_bFitColumns = on;
  if (!on) return;
  // The last column takes what the list's width leaves; a wider list only widens it.
  header()->setStretchLastSection(true);
  // The destructor drops these before the rows go.
  QAbstractItemModel* texts = model();
  const auto fit = [this] { ScheduleFit(); };
  m_fitConnections = {connect(texts, &QAbstractItemModel::dataChanged, this, fit),
                      connect(texts, &QAbstractItemModel::headerDataChanged, this, fit),
                      connect(texts, &QAbstractItemModel::rowsInserted, this, fit),
                      connect(texts, &QAbstractItemModel::rowsRemoved, this, fit),
                      connect(texts, &QAbstractItemModel::layoutChanged, this, fit),
                      connect(texts, &QAbstractItemModel::modelReset, this, fit)};
  ScheduleFit();
}

void CListCtrl_Category_Groups::ScheduleFit() {
  if (!m_bFitColumns || m_bFitPending) return;
  m_bFitPending = true;
  QTimer::singleShot(0, this, [this] {
    m_bFitPending = false;
    const int before = m_nNeededWidth;
    FitColumnsToContents();
    if (m_nNeededWidth != before) emit NeededWidthChanged(m_nNeededWidth);
  });
}

int CListCtrl_Category_Groups::IndentOf(const QTreeWidgetItem* item) const {
  int depth = rootIsDecorated() ? 1 : 0;
  for (const QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) ++depth;
  return depth * indentation();
}

int CListCtrl_Category_Groups::FitColumnsToContents() {
  const int count = GetColumnCount();
  if (count == 0) return m_nNeededWidth = 0;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  std::vector<int> widths(static_cast<std::size_t>(count), 0);
  for (int column = 0; column < count; ++column)
    widths[static_cast<std::size_t>(column)] = header()->sectionSizeHint(column);
  // The rows' cells (the group headers span the row and are measured below).
  for (const CRowItem* row : m_rows) {
    for (int column = 0; column < count; ++column) {
      const QModelIndex index = indexFromItem(row, column);
      int width = itemDelegateForIndex(index)->sizeHint(option, index).width();
      if (column == 0) width += IndentOf(row);
      widths[static_cast<std::size_t>(column)] = std::max(widths[static_cast<std::size_t>(column)], width);
    }
  }
  int columns = 0;
  for (int column = 0; column < count; ++column) {
    if (isColumnHidden(column)) continue;
    setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    columns += widths[static_cast<std::size_t>(column)];
  }
  // A group header shows its title and its task link on one line across the row.
  int headers = 0;
  if (m_bGroupView) {
    for (const GROUP& group : m_groups) {
      const QWidget* shown = itemWidget(group.pItem, 0);
      if (shown != nullptr) headers = std::max(headers, IndentOf(group.pItem) + shown->sizeHint().width());
    }
  }
  // The frame on both sides and room for the vertical scroll bar, which comes with more rows.
  const int frame = 2 * frameWidth();
  const int scrollBar = verticalScrollBar()->sizeHint().width();
  return m_nNeededWidth = std::max(columns, headers) + frame + scrollBar;
}
