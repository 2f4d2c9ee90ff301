// The inspection device's recording opens its own ride view as a tab of the main window on
// WM_OPEN_YX_VIEW.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "core/UiTextsForTest.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/MeasKind.h"
#include "rideview/CYXViewDlg.h"

namespace {

// The tab is reached only through the posted message, not by calling the view, so the test covers
// the whole path from the payload to the current tab.
TEST(YXViewTab, MainWindowOpensTheInspectionDeviceRideView) {
  FillUiTextsWithIds();
  RegisterProgramViews();
  CQuillonDlg main;
  MEASUREMENTREF ref;
  ref.kind = MEASKIND_CALDRIX;
  // No recording has to be there: the tab must open and keep its reference even for a path that
  // leads to no file.
  ref.path = QStringLiteral("/nonexistent/ride.yxr");
  ref.measName = QStringLiteral("Ride 4");
  ref.projectName = QStringLiteral("Hall B");
  PostMessage(&main, WM_OPEN_YX_VIEW, 0, 0, MakeMessagePayload(ref));
  // A posted message waits in the queue, so the tab can be looked for only after the events have
  // run.
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  ASSERT_NE(pane, nullptr);
  auto* view = dynamic_cast<CYXViewDlg*>(pane->currentWidget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Measurement().path, ref.path);
  EXPECT_TRUE(pane->tabText(pane->currentIndex()).contains(QStringLiteral("Ride 4")));
  // isHidden tells the control's own state; isVisible would be false for any control whose window
  // is not on screen.
  EXPECT_TRUE(view->Control(CMorvaskViewDlg::IDC_DEVICE_ALGORITHMS)->isHidden());
}

}  // namespace
