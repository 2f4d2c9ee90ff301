// The batch evaluation page opens as a tab of the main window on WM_OPEN_BATCH for the
// project of the request and leaves through the close handshake.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "pages/CBatchProcessingDlg.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "support/WaitUntil.h"
#include "platform/CPaneContainer.h"
#include "support/NoTipOfDay.h"

namespace {

// Follows one page from the posted request to its removal, including the folder it works in.
TEST(BatchPageTab, MainWindowOpensTheBatchPageOfAProjectAndClosesIt) {
  FillUiTextsWithIds();
  RegisterProgramViews();
  testsupport::SwitchOffTipOfDay();
  CQuillonDlg main;
  ASSERT_FALSE(g_strAccFolder.isEmpty());
  MEASUREMENTREF ref;
  ref.project.DataID = 12;
  ref.project.Name = QStringLiteral("Tower A");
  // The message is only queued here; the page does not exist until processEvents() has delivered
  // it. The payload carries the project whose name appears in the tab title.
  PostMessage(&main, WM_OPEN_BATCH, 0, 0, MakeMessagePayload(ref));
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  ASSERT_NE(pane, nullptr);
  // A QPointer becomes null when its object is deleted, which is how the wait below notices that
  // the page has gone.
  QPointer<CBatchProcessingDlg> page = dynamic_cast<CBatchProcessingDlg*>(CPaneContainer::CurrentWindow(pane));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Request().project, ref.project);
  EXPECT_EQ(pane->tabText(pane->currentIndex()), "#553 | Tower A");
  // Copied while the page lives, because the path is needed after its deletion.
  const QString folder = page->BatchFolder();
  EXPECT_TRUE(QFileInfo(folder).isDir());

  auto* close = qobject_cast<QAbstractButton*>(pane->tabBar()->tabButton(CPaneContainer::PositionOf(pane, page), QTabBar::RightSide));
  ASSERT_NE(close, nullptr);
  close->click();
  // The page does not have to be gone when click() returns, so the test waits for it; the folder
  // must have disappeared with it.
  EXPECT_TRUE(testsupport::WaitUntil([&page] { return page.isNull(); }));
  EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
