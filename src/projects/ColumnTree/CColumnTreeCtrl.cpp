/*
 * Combines a tree with a column header and paints the text columns of its rows. The header is the
 * tree's own; its section sizes are the source of the column widths, which ReadColumnWidths copies
 * into m_colWidths whenever a section is resized or a column is inserted. DrawItemColumns paints
 * from these copies and from the formats InsertColumn stored, so both arrays must stay in step
 * with the header's column order. Row texts arrive as one string with a tab between columns.
 */
#include "projects/ColumnTree/CColumnTreeCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/ColumnWidths.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

CColumnTreeCtrl::CColumnTreeCtrl(QWidget* parent) : QWidget(parent) { CreateChildren(); }

CColumnTreeCtrl::~CColumnTreeCtrl() = default;

void CColumnTreeCtrl::CreateChildren() {
  // A second call would otherwise add another tree and layout.
  if (m_treeChild) return;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_treeChild = new CCustomTreeChildCtrl(this);
  m_treeChild->SetColumnOwner(this);
  layout->addWidget(m_treeChild);
  m_columnHeader = m_treeChild->header();
  m_columnHeader->setFont(m_treeChild->font());
  // Until the first column is inserted the header holds one empty placeholder column.
  m_treeChild->setHeaderLabels({QString()});
  // Connected before any column is inserted, so that a width the user drags reaches m_colWidths
  // and the rows are repainted with it.
  connect(m_columnHeader, &QHeaderView::sectionResized, this, [this] { ReadColumnWidths(); });
  m_headerHeight = m_columnHeader->sizeHint().height();
  ReadColumnWidths();
}

int CColumnTreeCtrl::InsertColumn(int column, const QString& text, int format, int width) {
  const int count = m_nColumns;
  // The arrays have kMaxColumns slots; stopping here also guarantees room for the shift by one
  // below.
  if (count >= kMaxColumns) return -1;
  // A position out of range is moved to the nearest end: with 3 columns, 9 becomes 3 and -1
  // becomes 0. The caller learns the real position from the return value.
  column = std::clamp(column, 0, count);
  QStringList labels;
  // Counts by m_nColumns rather than by the header, so the placeholder is not carried over and the
  // first real column takes its place.
  for (int i = 0; i < count; ++i) labels << m_treeChild->headerItem()->text(i);
  labels.insert(column, text);
  std::array<int, kMaxColumns> widths{};
  for (int i = 0; i < count; ++i) widths[static_cast<std::size_t>(i)] = m_columnHeader->sectionSize(i);
  // Opens a gap at column, copying from the back because the ranges overlap. With widths 100, 60,
  // 40 and column 1, the slots become 100, 60, 60, 40, and slot 1 is then overwritten.
  std::copy_backward(widths.begin() + column, widths.begin() + count, widths.begin() + count + 1);
  // A column is never narrower than its heading.
  widths[static_cast<std::size_t>(column)] = width > 0 ? std::max(width, HeadingWidth(m_columnHeader, text)) : width;
  // The formats shift in the same way, so that each stays with its column.
  std::copy_backward(m_colFormats.begin() + column, m_colFormats.begin() + count, m_colFormats.begin() + count + 1);
  m_colFormats[static_cast<std::size_t>(column)] = format;
  ++m_nColumns;
  m_treeChild->setColumnCount(count + 1);
  m_treeChild->setHeaderLabels(labels);
  {
    // Without the block, each resize would run ReadColumnWidths while later sections still have
    // their old sizes. The call further down reads them once, when all are set.
    const QSignalBlocker block(m_columnHeader);
    for (int i = 0; i <= count; ++i) m_columnHeader->resizeSection(i, widths[static_cast<std::size_t>(i)]);
  }
  Qt::Alignment alignment = Qt::AlignLeft;
  if (format & HDF_RIGHT) alignment = Qt::AlignRight;
  // Tested last, so centring wins when both flags are set.
  if (format & HDF_CENTER) alignment = Qt::AlignHCenter;
  m_treeChild->headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
  ReadColumnWidths();
  return column;
}

void CColumnTreeCtrl::ReadColumnWidths() {
  m_columnsWidth = 0;
  // Clears the slots beyond the header's columns, which the loop does not reach.
  m_colWidths.fill(0);
  const int count = std::min(m_columnHeader->count(), kMaxColumns);
  for (int i = 0; i < count; ++i) {
    const int width = m_columnHeader->sectionSize(i);
    m_colWidths[static_cast<std::size_t>(i)] = width;
    m_columnsWidth += width;
  }
  m_treeChild->m_firstColWidth = m_colWidths[0];
  LayoutChildren();
}

void CColumnTreeCtrl::LayoutChildren() {
  if (!m_treeChild) return;
  // A header that has no height yet counts with its size hint.
  m_headerHeight = m_columnHeader->height() > 0 ? m_columnHeader->height() : m_columnHeader->sizeHint().height();
  m_treeChild->viewport()->update();
  update();
}

void CColumnTreeCtrl::DrawItemColumns(QPainter& painter, const TREECOLUMNDRAW& row) const {
  if (row.row.isEmpty()) return;
  const bool enabled = m_treeChild->isEnabled();
  const bool fullRow = (m_treeChild->GetStyle() & TVS_FULLROWSELECT) != 0;
  const QPalette& palette = m_treeChild->palette();
  const QColor window = palette.color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
  const QFontMetrics metrics = m_treeChild->fontMetrics();
  const int columns = std::min(m_columnHeader->count(), kMaxColumns);

  // Grid: a line on the right edge of every column and one along the row's bottom.
  const QColor grid = palette.color(QPalette::Active, QPalette::Midlight);
  // Starts one pixel left of the row so that each line falls on the last pixel of its column: with
  // the row at 0 and widths 100 and 60, the lines are at 99 and 159.
  int x = row.row.left() - 1;
  for (int i = 0; i < columns; ++i) {
    x += m_colWidths[static_cast<std::size_t>(i)];
    painter.fillRect(QRect(x, row.row.top(), 1, row.row.height()), grid);
  }
  const int lastGrid = x;
  painter.fillRect(QRect(row.row.left(), row.row.bottom(), lastGrid - row.row.left() + 1, 1), grid);

  // Column 0: background of the text rectangle, focus rectangle, the text with an ellipsis.
  const QString text0 = row.text.section(QLatin1Char('\t'), 0, 0);
  const int column0Right = row.row.left() + m_colWidths[0] - 4;
  // The background ends 4 pixels behind the text, but no later than column0Right. With the label
  // at 20 and column0Right at 96, a text 50 wide ends at 74 and one 90 wide is cut at 96.
  const int textRight = std::min(row.label.left() + metrics.horizontalAdvance(text0) + 4, column0Right);
  // A row in the plain window colour gets neither a fill nor a focus rectangle.
  if (textRight >= row.label.left() && row.background != window) {
    // One pixel less than the row's height, which keeps the grid line along the bottom visible.
    QRect fill(row.label.left(), row.row.top(), textRight - row.label.left(), row.row.height() - 1);
    // Runs across all columns up to the pixel before the last grid line.
    if (fullRow) fill.setRight(lastGrid - 1);
    painter.fillRect(fill, row.background);
    if (row.focus) {
      QStyleOptionFocusRect option;
      // Must come before the rectangle and colour are set, since initFrom fills in the whole
      // widget's rectangle.
      option.initFrom(m_treeChild);
      option.rect = fill;
      option.backgroundColor = row.background;
      m_treeChild->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, m_treeChild);
    }
  }
  const QRect textRect(row.label.left() + 2, row.row.top() + 1, column0Right - row.label.left() - 2, row.row.height() - 2);
  if (textRect.width() > 0) {
    painter.setPen(row.textColor);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text0, Qt::ElideRight, textRect.width()));
  }

  // Columns 1 and up.
  painter.setPen(enabled && !fullRow ? palette.color(QPalette::Active, QPalette::Text) : row.textColor);
  int left = row.row.left() + m_colWidths[0];
  for (int i = 1; i < columns; ++i) {
    const int width = m_colWidths[static_cast<std::size_t>(i)];
    const QString text = row.text.section(QLatin1Char('\t'), i, i);
    // The cell ends two pixels short of its grid line: a column 60 wide starting at 100 has its
    // line at 159, and its text area ends at 156 whatever the indent.
    const QRect cell(left + m_cellIndent + 1, row.row.top() + 1, width - m_cellIndent - 4, row.row.height() - 2);
    // Moved on before the check below, so that a skipped cell does not shift the columns after it.
    left += width;
    if (text.isEmpty() || cell.width() <= 0 || cell.left() < 0 || cell.right() < 0) continue;
    const int format = m_colFormats[static_cast<std::size_t>(i)];
    Qt::Alignment alignment = Qt::AlignLeft;
    if (format & HDF_RIGHT) alignment = Qt::AlignRight;
    if (format & HDF_CENTER) alignment = Qt::AlignHCenter;
    painter.drawText(cell, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, cell.width()));
  }
}
