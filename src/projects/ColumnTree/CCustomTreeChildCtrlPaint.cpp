// Painting of the project tree: every visible row, clipped to column 0, with its image,
// dotted lines and expand button; the container adds the column texts and grid lines.
#include <QHeaderView>
#include <QPainter>

#include "projects/ColumnTree/CColumnTreeCtrl.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

namespace {
const QColor kLineColor(128, 128, 128);

// Dotted lines of every second pixel, on the pixels whose x + y is even, so that the dots
// of adjacent rows line up.
void DottedHorizontal(QPainter& painter, int x0, int x1, int y) {
  for (int x = x0; x < x1; ++x) {
    if (((x + y) & 1) == 0) painter.drawPoint(x, y);
  }
}

void DottedVertical(QPainter& painter, int x, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    if (((x + y) & 1) == 0) painter.drawPoint(x, y);
  }
}

int Depth(const QTreeWidgetItem* item) {
  int depth = 0;
  for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
  return depth;
}

// The const_cast is needed only because indexOfChild takes a non-const pointer; the item isn't
// changed. Top-level items have no parent, so their position comes from the tree.
bool HasNextSibling(const QTreeWidgetItem* item) {
  const QTreeWidgetItem* parent = item->parent();
  if (parent) return parent->indexOfChild(const_cast<QTreeWidgetItem*>(item)) + 1 < parent->childCount();
  const QTreeWidget* tree = item->treeWidget();
  return tree && tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1 < tree->topLevelItemCount();
}

bool HasPrevSibling(const QTreeWidgetItem* item) {
  const QTreeWidgetItem* parent = item->parent();
  if (parent) return parent->indexOfChild(const_cast<QTreeWidgetItem*>(item)) > 0;
  const QTreeWidget* tree = item->treeWidget();
  return tree && tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) > 0;
}
}  // namespace

CCustomTreeChildCtrl::ROWGEOMETRY CCustomTreeChildCtrl::Geometry(const QTreeWidgetItem* item) const {
  ROWGEOMETRY g{};
  const QRect cell = visualItemRect(item);
  // An item that isn't shown, for example below a collapsed node, has an empty rectangle. The
  // zeroed geometry keeps the row empty, and PaintTree skips it.
  if (cell.isEmpty()) return g;
  const int left = header()->sectionViewportPosition(0);
  // The row reaches to the end of the last column or of the viewport, whichever is further right.
  // Scrolled by 50 pixels, left is -50; a header of 500 in a viewport of 300 then gives right 450.
  const int right = std::max(viewport()->width(), header()->length() + left);
  g.row = QRect(left, cell.top(), right - left, cell.height());
  // With left 0, an indentation of 19, images of 16 and a decorated root, a child of a project has
  // 2 levels: cellLeft is 38, imageLeft 39, textLeft 59 and lineX 29.
  const int levels = Depth(item) + (rootIsDecorated() ? 1 : 0);
  const int cellLeft = left + indentation() * levels;
  g.imageLeft = cellLeft + 1;
  g.textLeft = g.imageLeft + m_nImageSize + 4;
  g.lineX = g.imageLeft - m_nImageSize / 2 - 2;
  return g;
}

QRect CCustomTreeChildCtrl::ButtonRect(const ROWGEOMETRY& g) const {
  const int size = m_buttonImages.IsLoaded() ? m_buttonImages.ImageWidth() : 9;
  const int middle = g.row.top() + g.row.height() / 2;
  // The offset of 4 centres a button of 9 pixels on the line: with lineX 29 it covers 25 to 33.
  return QRect(g.lineX - 4, middle - 4, size, size);
}

// The whole viewport is painted on each event, whatever region the event names.
void CCustomTreeChildCtrl::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  PaintTree(painter);
}

void CCustomTreeChildCtrl::PaintTree(QPainter& painter) {
  const QPalette& pal = palette();
  const bool enabled = isEnabled();
  const QColor background = pal.color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
  painter.fillRect(viewport()->rect(), background);
  painter.save();
  painter.setFont(font());
  const QTreeWidgetItem* selected = currentItem();
  const bool focused = hasFocus();
  // Starts at the topmost visible row, and itemBelow skips the children of collapsed nodes. In an
  // empty tree itemAt returns null and only the background is painted.
  for (QTreeWidgetItem* item = itemAt(QPoint(0, 0)); item; item = itemBelow(item)) {
    const ROWGEOMETRY g = Geometry(item);
    if (g.row.isEmpty()) continue;
    // Rows come from top to bottom, so none after this one can be visible.
    if (g.row.top() > viewport()->height()) break;
    const bool isSelected = item == selected;
    QColor text = pal.color(QPalette::Active, QPalette::Text);
    QColor back = background;
    bool focusFlag = false;
    // An unfocused tree without TVS_SHOWSELALWAYS takes none of these branches and shows its
    // selection in normal colours.
    if (!enabled) {
      text = pal.color(QPalette::Disabled, QPalette::Text);
      if (isSelected) back = pal.color(QPalette::Active, QPalette::Dark);
    } else if (focused) {
      if (isSelected) {
        back = pal.color(QPalette::Active, QPalette::Highlight);
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
        focusFlag = true;
      }
    } else if (isSelected && (m_nStyle & TVS_SHOWSELALWAYS)) {
      // The selection of an unfocused tree stays visible, in a quiet colour.
      back = pal.color(QPalette::Active, QPalette::Window);
    }

    // Save and restore keep the clip and the pen of PaintRow from affecting the columns drawn
    // next, which reach beyond column 0.
    painter.save();
    painter.setClipRect(QRect(g.row.left(), g.row.top(), m_firstColWidth, g.row.height()));
    PaintRow(painter, item, background);
    painter.restore();

    if (m_pOwner) {
      TREECOLUMNDRAW draw;
      draw.row = g.row;
      // An item's text holds its columns separated by tabs, and only the first one sets the
      // label's width. The owner receives the full text.
      const int width = fontMetrics().horizontalAdvance(item->text(0).section(QLatin1Char('\t'), 0, 0)) + 4;
      draw.label = QRect(g.textLeft, g.row.top(), width, g.row.height());
      draw.text = item->text(0);
      draw.textColor = text;
      draw.background = back;
      draw.focus = focusFlag;
      m_pOwner->DrawItemColumns(painter, draw);
    }
  }
  painter.restore();
}

void CCustomTreeChildCtrl::PaintRow(QPainter& painter, QTreeWidgetItem* item, const QColor& /*background*/) {
  const ROWGEOMETRY g = Geometry(item);
  const int middle = g.row.top() + g.row.height() / 2;
  const bool isSelected = item == currentItem();
  const int image = item->data(0, isSelected ? kRoleSelectedImage : kRoleImage).toInt();
  // An index outside the image list draws no image, but the lines and the button still follow.
  if (image >= 0 && image < m_images.size()) {
    const QPixmap pixmap = m_images.at(image).pixmap(m_nImageSize, m_nImageSize, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawPixmap(g.imageLeft, middle - m_nImageSize / 2, pixmap);
  }
  const bool hasParent = item->parent() != nullptr;
  const bool linesAtRoot = (m_nStyle & TVS_LINESATROOT) != 0;
  if (m_nStyle & TVS_HASLINES) {
    painter.setPen(kLineColor);
    if (hasParent || linesAtRoot) DottedHorizontal(painter, g.lineX, g.imageLeft, middle);
    // The upper half leads to the parent or to the previous project, so the first project has
    // none. The lower half below needs a next sibling.
    if (hasParent || (linesAtRoot && HasPrevSibling(item))) DottedVertical(painter, g.lineX, g.row.top(), middle);
    // DottedVertical excludes its end and QRect::bottom is the last pixel inside, hence the + 1.
    // Without it the line would miss the last pixel row of each item.
    if ((hasParent || linesAtRoot) && HasNextSibling(item)) DottedVertical(painter, g.lineX, middle, g.row.bottom() + 1);
    int x = g.lineX;
    for (const QTreeWidgetItem* ancestor = item->parent(); ancestor; ancestor = ancestor->parent()) {
      // Each step moves one level to the left: with images of 16 it is 19, from 29 to 10. It has
      // to equal indentation(), or the line misses the ancestor's own lineX.
      x -= m_nImageSize + 3;
      // The line passes through this row only if the ancestor has a sibling further down for it to
      // reach.
      if (HasNextSibling(ancestor) && (ancestor->parent() || linesAtRoot)) {
        DottedVertical(painter, x, g.row.top(), g.row.bottom() + 1);
      }
    }
  }
  // Drawn after the lines, so that the button covers the point where they cross. Image 0 is the
  // collapsed state and image 1 the expanded one.
  if ((m_nStyle & TVS_HASBUTTONS) && item->childCount() > 0 && m_buttonImages.IsLoaded()) {
    const QRect button = ButtonRect(g);
    m_buttonImages.Draw(painter, item->isExpanded() ? 1 : 0, button.topLeft());
  }
}
