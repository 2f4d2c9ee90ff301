#pragma once
// The grid of the escalator sound tab: a table whose columns are editable or read-only by
// column. When an in-place edit of a cell ends with the text taken, the grid posts
// WM_SOUND_LIST_EDIT (wParam row, lParam column) to its parent and keeps the typed text in
// the cell until the parent rewrites it.
#include <QTableWidget>

#include <vector>

class CListCtrlTimEx : public QTableWidget {
public:
  explicit CListCtrlTimEx(QWidget* parent = nullptr);

  // Removes every row and column.
  void DeleteAllColumns();
  // Appends a column; `editable` lets its cells be edited in place.
  int InsertColumn(const QString& heading, Qt::Alignment align, int width, bool editable);
  // Appends a row with `label` in column 0.
  int InsertItem(const QString& label);
  // Sets a cell's text; the cell is editable when its column is.
  void SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  bool IsColumnEditable(int column) const;

protected:
  void commitData(QWidget* editor) override;

private:
  std::vector<bool> m_editable;
  std::vector<Qt::Alignment> m_align;
};
