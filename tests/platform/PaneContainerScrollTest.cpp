// A page larger than its pane scrolls inside its tab: the tab row stays where it is, the
// container does not grow to the page, and a tab taken out and shown again keeps its window.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QPointer>
#include <QTabWidget>

#include "platform/CPaneContainer.h"

TEST(PaneContainerScroll, ALargePageScrollsBelowATabRowThatStays) {
  CPaneContainer container;
  QTabWidget* pane = container.AddPane();
  auto* large = new QWidget;
  large->setMinimumSize(1200, 1500);
  auto* small = new QWidget;
  container.AddTab(pane, container.AddToTabList(large, QStringLiteral("large"), -1, 201));
  container.AddTab(pane, container.AddToTabList(small, QStringLiteral("small"), -1, 202));
  container.resize(500, 400);
  container.show();
  QApplication::processEvents();

  // The page keeps the room it needs; the container does not.
  EXPECT_LE(container.minimumSizeHint().width(), 500);
  EXPECT_LE(container.minimumSizeHint().height(), 400);
  EXPECT_GE(large->width(), 1200);
  EXPECT_GE(large->height(), 1500);
  EXPECT_EQ(CPaneContainer::CurrentWindow(pane), large);

  auto* scroller = qobject_cast<QAbstractScrollArea*>(pane->currentWidget());
  ASSERT_NE(scroller, nullptr);
  ASSERT_GT(scroller->verticalScrollBar()->maximum(), 0);
  const QPoint barBefore = pane->tabBar()->mapTo(&container, QPoint());
  const QPoint pageBefore = large->mapTo(&container, QPoint());
  scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
  scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(pane->tabBar()->mapTo(&container, QPoint()), barBefore);
  EXPECT_TRUE(pane->tabBar()->isVisible());
  EXPECT_LT(large->mapTo(&container, QPoint()).y(), pageBefore.y());
  EXPECT_LT(large->mapTo(&container, QPoint()).x(), pageBefore.x());
}

TEST(PaneContainerScroll, ATabTakenOutAndShownAgainKeepsItsWindow) {
  CPaneContainer container;
  QTabWidget* first = container.AddPane();
  QTabWidget* second = container.AddPane();
  auto* kept = new QWidget;
  auto* other = new QWidget;
  const int keptIndex = container.AddToTabList(kept, QStringLiteral("kept"), -1, 301);
  container.AddTab(first, keptIndex);
  container.AddTab(first, container.AddToTabList(other, QStringLiteral("other"), -1, 302));
  container.show();

  // The window keeps its scroll area while no pane shows it.
  QWidget* scroller = first->widget(0);
  ASSERT_TRUE(container.RemoveTab(301));
  EXPECT_EQ(container.PaneOf(301), nullptr);
  EXPECT_EQ(CPaneContainer::PositionOf(first, kept), -1);
  EXPECT_EQ(scroller->parentWidget(), &container);
  EXPECT_TRUE(scroller->isAncestorOf(kept));
  container.AddTab(second, keptIndex);
  EXPECT_EQ(container.PaneOf(301), second);
  EXPECT_EQ(CPaneContainer::WindowAt(second, 0), kept);
  EXPECT_EQ(second->widget(0), scroller);
  container.ActivateTab(302);
  EXPECT_EQ(container.CurrentCtrlId(first), 302);

  // A layout saved and restored puts the same windows back into the same panes.
  const QByteArray layout = container.SaveLayout();
  ASSERT_TRUE(container.RestoreLayout(layout));
  ASSERT_EQ(container.Panes().size(), 2);
  EXPECT_EQ(CPaneContainer::WindowAt(container.Panes()[0], 0), other);
  EXPECT_EQ(CPaneContainer::WindowAt(container.Panes()[1], 0), kept);
}

TEST(PaneContainerScroll, AClosedTabsScrollAreaGoesWithItsWindow) {
  CPaneContainer container;
  QTabWidget* pane = container.AddPane();
  auto* view = new QWidget;
  container.AddTab(pane, container.AddToTabList(view, QStringLiteral("view"), -1, 401));
  container.AddTab(pane, container.AddToTabList(new QWidget, QStringLiteral("page"), -1, 402));
  container.show();
  QPointer<QWidget> scroller = pane->widget(0);

  // The tab goes at once; its scroll area stays until its window is deleted.
  ASSERT_TRUE(container.DeleteTab(401, false));
  EXPECT_EQ(pane->count(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(scroller.isNull());
  view->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(scroller.isNull());
}
