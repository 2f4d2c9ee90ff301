// The import page of the older inspection database as a tab of the main window: opened on
// the administration page's request, titled with its UI string, and closed by the handshake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/UiTextsForTest.h"
#include "nadr/olddb/CNadr1ImportDlg.h"
#include "platform/CPaneContainer.h"
#include "platform/Messaging.h"
#include "support/WaitUntil.h"
#include "support/NoTipOfDay.h"

namespace {
constexpr unsigned kImportTabOpen = 0x8058;  // WM_OPEN_NADR_IMPORT

TEST(NadrImportTab, MainWindowOpensItAsATabAndClosesIt) {
  FillUiTextsWithIds();
  QSettings().remove("NadrImport");  // no database chosen: an empty list and the hint
  RegisterProgramViews();
  testsupport::SwitchOffTipOfDay();
  CQuillonDlg main;
  PostMessage(&main, kImportTabOpen);
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  ASSERT_NE(pane, nullptr);
  auto* page = qobject_cast<CNadr1ImportDlg*>(CPaneContainer::CurrentWindow(pane));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pane->tabText(pane->currentIndex()), "#461");
  EXPECT_EQ(page->List()->GetItemCount(), 0);
  ASSERT_NE(page->NoDatabaseHint(), nullptr);
  EXPECT_FALSE(page->NoDatabaseHint()->isHidden());
  EXPECT_EQ(page->window(), &main);

  // Asked to close while idle, the page answers the main window, which removes its tab.
  auto importTabs = [&main] {
    std::vector<int> ids;
    for (const CPaneContainer::TABENTRY& tab : main.PaneContainer()->TabList())
      if (qobject_cast<CNadr1ImportDlg*>(tab.pWnd)) ids.push_back(tab.nCtrlId);
    return ids;
  };
  ASSERT_EQ(importTabs().size(), 1u);
  const int ctrlId = importTabs().front();
  PostMessage(page, 0x8017 /* WM_TAB_CLOSE */, static_cast<WPARAM>(ctrlId), reinterpret_cast<LPARAM>(pane));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return importTabs().empty();
      },
      testsupport::kHangTimeoutMs));
}
}  // namespace
