/*
 * Flows layout items from left to right and starts a further line where the next item would cross
 * the right edge. Arrange serves both heightForWidth, which only measures, and setGeometry, which
 * places, so the height reported and the placement come from the same steps. Empty items, such as
 * those of hidden widgets, take no room. The layout owns its items until takeAt hands them out.
 */
#include "controls/CWrapLayout.h"

#include <QWidget>

#include <algorithm>

CWrapLayout::CWrapLayout(QWidget* parent) : QLayout(parent) {}

CWrapLayout::~CWrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void CWrapLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int CWrapLayout::count() const { return static_cast<int>(m_items.size()); }

QLayoutItem* CWrapLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }

QLayoutItem* CWrapLayout::takeAt(int index) { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }

Qt::Orientations CWrapLayout::expandingDirections() const { return {}; }

bool CWrapLayout::hasHeightForWidth() const { return true; }

// The zero height does no harm: Arrange reads only the left, top and right of the area.
int CWrapLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize CWrapLayout::sizeHint() const {
  // All items on one line.
  int width = 0, height = 0;
  for (const QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint().expandedTo(item->minimumSize());
    width += size.width() + (width > 0 ? spacing() : 0);
    height = std::max(height, size.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize CWrapLayout::minimumSize() const {
  // The widest item alone on its line.
  QSize size;
  for (const QLayoutItem* item : m_items)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void CWrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int CWrapLayout::Arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  // A negative spacing counts as none, else items would overlap.
  const int gap = std::max(0, spacing());
  int x = area.x(), y = area.y(), lineHeight = 0;
  // The items of the current line, placed once the line's height is known.
  QList<std::pair<QLayoutItem*, QRect>> line;
  auto endLine = [&] {
    for (auto& [item, r] : line) item->setGeometry(QRect(r.x(), r.y(), r.width(), lineHeight));
    line.clear();
  };
  for (QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint().expandedTo(item->minimumSize());
    // The first item of a line stays even if it is too wide, else an empty line would precede it.
    // QRect::right() is one less than the edge: in an area 100 wide from 0, an item at x = 56 fits
    // with width 44 and wraps with 45.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      if (place) endLine();
      x = area.x();
      y += lineHeight + gap;
      lineHeight = 0;
    }
    if (place) line.append({item, QRect(QPoint(x, y), size)});
    x += size.width() + gap;
    lineHeight = std::max(lineHeight, size.height());
  }
  if (place) endLine();
  const QMargins m = contentsMargins();
  // The top margin is already in y, since the area starts below it.
  return y + lineHeight - rect.y() + m.bottom();
}
