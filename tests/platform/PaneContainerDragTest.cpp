// The pane container under a drag: a tab whose window takes drops comes to the front while
// something is dragged over it; other tabs stay behind, and the tab row takes no drop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>

#include "platform/CPaneContainer.h"

namespace {
// Sends what the drag system sends over `bar` at the centre of tab `position`; true when the
// event was accepted.
bool DragOverTab(QTabBar& bar, int position, QEvent::Type type, const QMimeData& data) {
  const QPointF point = bar.tabRect(position).center();
  if (type == QEvent::DragEnter) {
    QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&bar, &enter);
    return enter.isAccepted();
  }
  if (type == QEvent::DragMove) {
    QDragMoveEvent move(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&bar, &move);
    return move.isAccepted();
  }
  QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&bar, &drop);
  return drop.isAccepted();
}
}  // namespace

TEST(PaneContainerDrag, ATabWhoseWindowTakesDropsComesToTheFrontOthersStayBehind) {
  CPaneContainer container;
  QTabWidget* pane = container.AddPane();
  auto* plain = new QWidget;
  auto* taking = new QWidget;
  taking->setAcceptDrops(true);
  auto* other = new QWidget;
  for (QWidget* window : {plain, taking, other}) {
    container.AddTab(pane, container.AddToTabList(window, QStringLiteral("tab"), -1, 100 + pane->count()));
  }
  container.resize(600, 400);
  container.show();
  pane->setCurrentIndex(0);
  QMimeData data;
  data.setData(QStringLiteral("application/x-test"), QByteArray());
  QTabBar& bar = *pane->tabBar();

  EXPECT_TRUE(DragOverTab(bar, 2, QEvent::DragEnter, data));
  EXPECT_EQ(pane->currentIndex(), 0);  // the third window takes no drops
  EXPECT_FALSE(DragOverTab(bar, 1, QEvent::DragMove, data));
  EXPECT_EQ(CPaneContainer::CurrentWindow(pane), taking);
  EXPECT_FALSE(DragOverTab(bar, 2, QEvent::DragMove, data));
  EXPECT_EQ(CPaneContainer::CurrentWindow(pane), taking);
  EXPECT_FALSE(DragOverTab(bar, 1, QEvent::Drop, data));
  EXPECT_EQ(CPaneContainer::CurrentWindow(pane), taking);
}
