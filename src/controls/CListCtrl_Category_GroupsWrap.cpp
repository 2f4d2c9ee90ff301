// The grouping list's wrapped column: its texts wrap at its width, its rows grow to hold them.
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "controls/CListCtrl_Category_Groups.h"

namespace {
// The widest part of `text` that wrapping at word boundaries cannot break: its lines laid out
// as narrow as they go.
int WidestUnbreakable(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(wrap);
  qreal widest = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(0);
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(widest));
}
}  // namespace

void CListCtrl_Category_Groups::SetWrappedColumn(int column) {
  m_nWrappedColumn = column;
  setUniformRowHeights(column < 0);
  // The rows' heights follow the column's width.
  disconnect(m_wrapConnection);
  if (column >= 0) {
    m_wrapConnection = connect(header(), &QHeaderView::sectionResized, this, [this](int section) {
      if (section == m_nWrappedColumn) scheduleDelayedItemsLayout();
    });
  }
  scheduleDelayedItemsLayout();
}

CListCtrl_Category_Groups::TEXTWIDTHS CListCtrl_Category_Groups::ColumnTextWidths(int column) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features = QStyleOptionViewItem::HasDisplay;
  // Measured widths hold while the style and the font do; texts of rows long gone are let go.
  const QString measuredIn = QString::number(reinterpret_cast<quintptr>(style())) + option.font.key();
  if (measuredIn != m_textWidthsOf || m_textWidths.size() > 2 * GetItemCount() + 64) {
    m_textWidths.clear();
    m_textWidthsOf = measuredIn;
  }
  TEXTWIDTHS widths;
  for (int row = 0; row < GetItemCount(); ++row) {
    option.text = GetItemText(row, column);
    if (option.text.isEmpty()) continue;
    auto known = m_textWidths.constFind(option.text);
    if (known == m_textWidths.constEnd()) {
      TEXTWIDTHS text;
      text.oneLine = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
      const int margins = text.oneLine - option.fontMetrics.horizontalAdvance(option.text);
      text.unbreakable = margins + WidestUnbreakable(option.text, option.font);
      known = m_textWidths.insert(option.text, text);
    }
    widths.oneLine = std::max(widths.oneLine, known->oneLine);
    widths.unbreakable = std::max(widths.unbreakable, known->unbreakable);
  }
  return widths;
}
