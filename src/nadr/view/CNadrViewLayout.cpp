/*
 * Keeps a view's controls at their designed distances from the client edges when the client area
 * changes size. Controls are registered first, measured once against the designed client, and then
 * placed anew for each size. Both passes walk the items in the order they were added.
 */
#include "nadr/view/CNadrViewLayout.h"

#include <QWidget>

#include <algorithm>

// Null controls are dropped here because the later passes dereference each one unchecked. A
// control added after Remember has no distances until Remember runs again.
void CNadrViewLayout::Add(QWidget* control, Rule rule, QWidget* anchor) {
  if (control != nullptr) m_items.push_back({control, rule, anchor, {}});
}

void CNadrViewLayout::Remember(const QSize& client) {
  for (ITEM& item : m_items) {
    const QRect g = item.control->geometry();
    item.designed = g;
    // QRect's right() and bottom() are one short of the edges; the edges are x + width.
    item.fromRight = client.width() - (g.x() + g.width());
    item.fromBottom = client.height() - (g.y() + g.height());
    if (item.anchor != nullptr) {
      const QRect a = item.anchor->geometry();
      item.gapLeft = g.x() - (a.x() + a.width());
    }
  }
  m_bRemembered = true;
}

void CNadrViewLayout::Apply(const QSize& client) const {
  if (!m_bRemembered) return;
  // Anchors first: every rule reads only geometry set before it in the order of Add.
  for (const ITEM& item : m_items) {
    // Starting from the designed rectangle, not the present one, lets a control squeezed to
    // nothing regain its size.
    const QRect d = item.designed;
    const int bottom = client.height() - item.fromBottom;
    QRect g = d;
    switch (item.rule) {
      case Rule::GrowDown:
        g = QRect(d.x(), d.y(), d.width(), std::max(0, bottom - d.y()));
        break;
      case Rule::GrowRightDown: {
        const QRect a = item.anchor != nullptr ? item.anchor->geometry() : QRect(d.x(), 0, 0, 0);
        const int left = a.x() + a.width() + item.gapLeft;
        const int right = client.width() - item.fromRight;
        g = QRect(left, d.y(), std::max(0, right - left), std::max(0, bottom - d.y()));
        break;
      }
      case Rule::BottomRight:
        g = QRect(client.width() - item.fromRight - d.width(), bottom - d.height(), d.width(), d.height());
        break;
      case Rule::BottomRow:
        g = QRect(d.x(), bottom - d.height(), d.width(), d.height());
        break;
    }
    item.control->setGeometry(g);
  }
}
