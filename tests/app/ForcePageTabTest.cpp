// The force page opens as a tab of the main window on WM_OPEN_FORCE for the project of the
// request and leaves through the close handshake.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "core/UiTextsForTest.h"
#include "pages/CBRKForceDlg.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "support/WaitUntil.h"
#include "platform/CPaneContainer.h"
#include "support/NoTipOfDay.h"

namespace {

TEST(ForcePageTab, MainWindowOpensTheForcePageOfAProjectAndClosesIt) {
  FillUiTextsWithIds();
  RegisterProgramViews();
  testsupport::SwitchOffTipOfDay();
  CQuillonDlg main;
  PostMessage(&main, WM_OPEN_FORCE, 0, 12, MakeMessagePayload(QStringLiteral("Tower A")));
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  ASSERT_NE(pane, nullptr);
  QPointer<CBRKForceDlg> page = dynamic_cast<CBRKForceDlg*>(CPaneContainer::CurrentWindow(pane));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DataID(), 12);
  EXPECT_EQ(pane->tabText(pane->currentIndex()), "#882 | Tower A");

  auto* close = qobject_cast<QAbstractButton*>(pane->tabBar()->tabButton(CPaneContainer::PositionOf(pane, page), QTabBar::RightSide));
  ASSERT_NE(close, nullptr);
  close->click();
  EXPECT_TRUE(testsupport::WaitUntil([&page] { return page.isNull(); }));
}

}  // namespace
