// The limit-set editor as a tab of the main window, on the project page's database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/CComboBoxFind.h"
#include "projects/CLimitDlg.h"
#include "platform/CPaneContainer.h"
#include "support/NoTipOfDay.h"

TEST(LimitSetsTab, MainWindowOpensItOnTheProjectPagesDatabase) {
  FillUiTextsWithIds();
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return int(IDOK); });
  RegisterProgramViews();
  testsupport::SwitchOffTipOfDay();
  {
    CQuillonDlg main;
    PostMessage(&main, WM_OPEN_LIMIT_SETS);
    QApplication::processEvents();
    QTabWidget* pane = main.RightPane();
    ASSERT_NE(pane, nullptr);
    auto* page = dynamic_cast<CLimitDlg*>(CPaneContainer::CurrentWindow(pane));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pane->tabText(pane->currentIndex()), "#327");
    // "New entry" and the four sets every project database holds.
    auto* combo = page->findChild<CComboBoxFind*>("1101");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->GetItemData(0), -1);
  }
  SetMessageBoxHandler({});
}
