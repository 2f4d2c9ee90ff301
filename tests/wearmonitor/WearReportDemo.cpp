// Shows the wear report tab collecting a week of data from the mock cloud, for looking at it
// (screenshots under Xvfb). Not a test: run by hand.
//   wear_report_demo SHOT_DIR   writes SHOT_DIR/collecting.png and SHOT_DIR/generated.png
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "MockCloudProject.h"
#include "core/AppGlobals.h"
#include "sim/CSimWearCloud.h"
#include "sim/CSimWearLift.h"
#include "wearmonitor/CQVReportDlg.h"
#include "wearmonitor/OstrelSettings.h"

namespace {
// The wait runs the event loop, so that the window is painted before the shot. ImageMagick's
// import then captures the whole screen; execute blocks until it has finished, so the picture
// shows the state at the time of the call.
void Shoot(const QString& path) {
  QTest::qWait(300);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QTemporaryDir home;
  // Gives the demo its own QSettings store, which the clear() at the end empties. It has to be set
  // before anything uses QSettings.
  QCoreApplication::setOrganizationName(QStringLiteral("QuillonDemo"));
  CSimWearCloud cloud;
  if (!cloud.Start()) return 1;
  PointProfileAtMockCloud(cloud.Host());
  g_strDataRoot = home.filePath("Quillon");
  // The 7 is the project that the tab opens through ref.project.DataID below; the two must agree.
  WriteMockCloudSettings(7, cloud.Host());
  cloud.SetIniFile(CSimWearLift::IniFile(6));
  CSimWearLift lift;
  lift.labels = QStringList{"-1", "0", "1", "2", "3", "4"};
  lift.LoadFixture(QStringLiteral(QUILLON_DEMO_DATA "/wearmonitor/wear_week_rides.json"));
  lift.InstallOn(cloud);
  cloud.AddFault({SimCloudFault::Status, "/messages/", 3, 2});
  cloud.AddFault({SimCloudFault::Delay, "/single-ride/", 0, -1, 200, {}, {}, 15});

  MEASUREMENTREF ref;
  ref.project.DataID = 7;
  CQVReportDlg tab(ref);
  tab.OnInitDialog();
  // A fixed time instead of the current one, so that the default periods fall near the fixture's
  // rides of March 2026 whenever the demo is run.
  tab.SetDefaultPeriods(QDateTime(QDate(2026, 3, 11), QTime(9, 30)));
  tab.setWindowTitle(QStringLiteral("Wear report"));
  tab.show();
  tab.GenerateButton()->click();
  // Waiting runs the event loop, in which the collection goes on. The result is not checked: after
  // a minute the shot is taken whatever the progress.
  QTest::qWaitFor([&] { return tab.Progress() >= 40; }, 60000);
  Shoot(QDir(shots).filePath("collecting.png"));
  QTest::qWaitFor([&] { return tab.m_bIdle && tab.GenerateButton()->text() == "Generate report"; }, 120000);
  Shoot(QDir(shots).filePath("generated.png"));
  QSettings().clear();
  return 0;
}
