// The measurement views open as tabs of the main window: the chart window on
// WM_OPEN_CHART_VIEW, the inspection device's ride view on WM_OPEN_YX_VIEW and the escalator
// ride view on WM_OPEN_ESCALATOR_VIEW.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "charts/CChartViewDlg.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorViewDlg.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/MeasKind.h"
#include "rideview/CYXViewDlg.h"
#include "platform/CPaneContainer.h"
#include "support/NoTipOfDay.h"

namespace {

// Posts the open request of a measurement to the main window; the tab it opened (null for
// none) and that tab's title.
QWidget* OpenMeasurementTab(CQuillonDlg& main, unsigned message, const MEASUREMENTREF& ref, QString& title) {
  PostMessage(&main, message, 0, 0, MakeMessagePayload(ref));
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  if (pane == nullptr) return nullptr;
  title = pane->tabText(pane->currentIndex());
  return CPaneContainer::CurrentWindow(pane);
}

MEASUREMENTREF MeasurementOf(int kind, const char* path, const char* name) {
  MEASUREMENTREF ref;
  ref.kind = kind;
  ref.path = QLatin1String(path);
  ref.measName = QLatin1String(name);
  ref.projectName = QStringLiteral("Hall B");
  return ref;
}

// The main window with the program's views registered.
class ChartViewTab : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    FillUiTextsWithIds();
    RegisterProgramViews();
  }
  // The window asks for the tip when its timer fires, long after SetUp.
  void SetUp() override { testsupport::SwitchOffTipOfDay(); }
  CQuillonDlg main;
  QString title;
};

TEST_F(ChartViewTab, MainWindowOpensTheChartWindowOfAMeasurementRequest) {
  const MEASUREMENTREF ref = MeasurementOf(MEASKIND_SOUND, "/nonexistent/sound.TML", "Sound 3");
  auto* view = dynamic_cast<CChartViewDlg*>(OpenMeasurementTab(main, WM_OPEN_CHART_VIEW, ref, title));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetRequest(), ref);
  EXPECT_TRUE(title.contains(QStringLiteral("Sound 3")));
}

TEST_F(ChartViewTab, MainWindowOpensTheInspectionDeviceRideView) {
  const MEASUREMENTREF ref = MeasurementOf(MEASKIND_CALDRIX, "/nonexistent/ride.yxr", "Ride 4");
  auto* view = dynamic_cast<CYXViewDlg*>(OpenMeasurementTab(main, WM_OPEN_YX_VIEW, ref, title));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Measurement().path, ref.path);
  EXPECT_TRUE(title.contains(QStringLiteral("Ride 4")));
  EXPECT_TRUE(view->Control(CMorvaskViewDlg::IDC_DEVICE_ALGORITHMS)->isHidden());
}

TEST_F(ChartViewTab, MainWindowOpensTheEscalatorRideViewTitledWithTheRecordingAndTheSet) {
  MEASUREMENTREF ref = MeasurementOf(MEASKIND_RIDE, "/nonexistent/Steps/00000001.TML", "00000001.TML");
  ref.projectName = QStringLiteral("Set 1");
  auto* view = dynamic_cast<CEscalatorViewDlg*>(OpenMeasurementTab(main, WM_OPEN_ESCALATOR_VIEW, ref, title));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Measurement().path, ref.path);
  EXPECT_EQ(title, QStringLiteral("00000001.TML | Set 1"));
}

}  // namespace
