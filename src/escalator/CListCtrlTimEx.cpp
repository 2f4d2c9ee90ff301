/*
 * Keeps a table whose columns carry their own editability and alignment, held in two vectors
 * indexed by column. InsertColumn extends both in step with the table and DeleteAllColumns empties
 * them with it, so an index valid for the table is valid for them. Columns go in before rows,
 * because InsertItem creates a cell for each column that exists at that moment. An in-place edit
 * ends in commitData, which stores the text and then notifies the parent.
 */
#include "escalator/CListCtrlTimEx.h"

#include <QHeaderView>

#include <algorithm>

#include "controls/ColumnWidths.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

CListCtrlTimEx::CListCtrlTimEx(QWidget* parent) : QTableWidget(parent) {
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  horizontalHeader()->setMinimumSectionSize(1);
}

void CListCtrlTimEx::DeleteAllColumns() {
  setRowCount(0);
  setColumnCount(0);
  m_editable.clear();
  m_align.clear();
}

int CListCtrlTimEx::InsertColumn(const QString& heading, Qt::Alignment align, int width, bool editable) {
  const int column = columnCount();
  insertColumn(column);
  auto* header = new QTableWidgetItem(heading);
  header->setTextAlignment(align | Qt::AlignVCenter);
  header->setToolTip(heading);  // a narrow column cuts its heading
  setHorizontalHeaderItem(column, header);
  // The width asked for is a minimum: 50 with a heading that needs 80 gives 80.
  setColumnWidth(column, std::max(width, HeadingWidth(horizontalHeader(), heading)));
  m_editable.push_back(editable);
  m_align.push_back(align);
  return column;
}

int CListCtrlTimEx::InsertItem(const QString& label) {
  const int row = rowCount();
  insertRow(row);
  // Fills the whole row, because Qt treats a table cell without an item as editable, even in a
  // read-only column.
  for (int column = 0; column < columnCount(); ++column) SetItemText(row, column, QString());
  SetItemText(row, 0, label);
  return row;
}

void CListCtrlTimEx::SetItemText(int row, int column, const QString& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
  QTableWidgetItem* cell = item(row, column);
  // Flags and alignment are set once, when the cell is created; later calls change only its text.
  if (cell == nullptr) {
    cell = new QTableWidgetItem;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsColumnEditable(column)) flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    cell->setTextAlignment(m_align[static_cast<std::size_t>(column)] | Qt::AlignVCenter);
    setItem(row, column, cell);
  }
  cell->setText(text);
}

QString CListCtrlTimEx::GetItemText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell == nullptr ? QString() : cell->text();
}

bool CListCtrlTimEx::IsColumnEditable(int column) const {
  return column >= 0 && column < static_cast<int>(m_editable.size()) && m_editable[static_cast<std::size_t>(column)];
}

void CListCtrlTimEx::commitData(QWidget* editor) {
  // Taken before the base class stores the text, so the message names the cell that was current
  // when the edit ended.
  const QModelIndex index = currentIndex();
  QTableWidget::commitData(editor);
  if (index.isValid() && parentWidget() != nullptr)
    PostMessage(parentWidget(), WM_SOUND_LIST_EDIT, static_cast<WPARAM>(index.row()), static_cast<LPARAM>(index.column()));
}
