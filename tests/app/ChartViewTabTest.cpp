// The chart window opens as a tab of the main window on WM_OPEN_CHART_VIEW and answers the
// close handshake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "charts/CChartViewDlg.h"
#include "core/UiTextsForTest.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/MeasKind.h"

namespace {

TEST(ChartViewTab, MainWindowOpensTheChartWindowOfAMeasurementRequest) {
  FillUiTextsWithIds();
  RegisterProgramViews();
  CQuillonDlg main;
  MEASUREMENTREF ref;
  ref.kind = MEASKIND_SOUND;
  ref.path = QStringLiteral("/nonexistent/sound.TML");
  ref.measName = QStringLiteral("Sound 3");
  ref.projectName = QStringLiteral("Hall B");
  PostMessage(&main, WM_OPEN_CHART_VIEW, 0, 0, MakeMessagePayload(ref));
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  ASSERT_NE(pane, nullptr);
  auto* view = dynamic_cast<CChartViewDlg*>(pane->currentWidget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetRequest(), ref);
  EXPECT_TRUE(pane->tabText(pane->currentIndex()).contains(QStringLiteral("Sound 3")));
}

}  // namespace
