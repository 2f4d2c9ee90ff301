#pragma once
// A tree with columns: the column header above the owner-painted project tree, scrolled
// sideways together. The tree (CCustomTreeChildCtrl) draws its rows' icons, lines and
// buttons; this container draws the column texts and grid lines of each row (column texts
// are the node text's tab-separated parts).
//
// The header is the tree view's own header, so header and rows always move together; the
// corner above the vertical scroll bar and the horizontal scroll bar are the view's own.
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>

class CCustomTreeChildCtrl;
class QHeaderView;
class QPainter;

// Alignment of a column's texts (the header format bits the program uses).
enum : int { HDF_LEFT = 0, HDF_RIGHT = 1, HDF_CENTER = 2 };

// One row as the tree asks its container to draw it.
struct TREECOLUMNDRAW {
  QRect row;            // the whole row; its left edge is column 0's left edge
  QRect label;          // the node's text rectangle
  QString text;         // the node text, columns separated by tabs
  QColor textColor;
  QColor background;
  bool focus = false;   // the selected node of a focused tree: gets a focus rectangle
};

class CColumnTreeCtrl : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMaxColumns = 16;

  explicit CColumnTreeCtrl(QWidget* parent = nullptr);
  ~CColumnTreeCtrl() override;

  // Creates the tree and its header once; nothing when they exist.
  virtual void CreateChildren();

  CCustomTreeChildCtrl& GetTreeCtrl() { return *m_treeChild; }
  QHeaderView& GetHeaderCtrl() { return *m_columnHeader; }

  // Inserts a column at `column` (at most kMaxColumns in all) with its header text, text
  // alignment (HDF_*) and width in pixels. The index, or -1 when the control is full.
  int InsertColumn(int column, const QString& text, int format, int width);
  // Reads the column widths from the header (column 0's also into the tree) and lays out.
  void ReadColumnWidths();
  // Places the tree and repaints it.
  void LayoutChildren();
  // Draws the grid lines and column texts of one row.
  void DrawItemColumns(QPainter& painter, const TREECOLUMNDRAW& row) const;

  CCustomTreeChildCtrl* m_treeChild = nullptr;
  QHeaderView* m_columnHeader = nullptr;
  int m_headerHeight = 0;
  int m_columnsWidth = 0;
  int m_cellIndent = 9;
  std::array<int, kMaxColumns> m_colWidths{};
  std::array<int, kMaxColumns> m_colFormats{};

private:
  int m_nColumns = 0;  // columns inserted so far
};
