// The inspection-system page in the main window's inspection place.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "core/IDevicePageConnections.h"
#include "core/UiTextsForTest.h"
#include "nadr/units/CNadrDOVDlg.h"
#include "support/NoTipOfDay.h"

namespace {

TEST(NadrPlace, MainWindowHoldsTheInspectionPageWithItsThreeUnits) {
  FillUiTextsWithIds();
  RegisterProgramViews();
  testsupport::SwitchOffTipOfDay();
  CQuillonDlg main;
  auto* page = qobject_cast<CNadrDOVDlg*>(main.Page(CQuillonDlg::PAGE_NADR));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "NADRPage");
  EXPECT_EQ(page->parentWidget()->window(), &main);
  auto* connections = dynamic_cast<IDevicePageConnections*>(main.PageReceiver(CQuillonDlg::PAGE_NADR));
  ASSERT_NE(connections, nullptr);
  EXPECT_EQ(connections->ConnectionCount(), 3);
  // Nothing connected, nothing running: the program may end.
  EXPECT_TRUE(main.CanClose());
}

}  // namespace
