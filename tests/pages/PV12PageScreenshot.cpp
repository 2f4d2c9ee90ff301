// Shows the 12-channel unit's page as a user sees it: connected to the simulated unit, its
// configuration shown, and a recording running in tensioning mode (the ropes' deviations from
// the reference rope) or, with "time", in measurement mode (the loads over time). Not a test:
// run it under a display (Xvfb) and take a picture of the screen once it has printed "ready".
//
//   pv12_page_screenshot [SECONDS_SHOWN] [tension|time]
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "charts/CChartCtrl.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "pages/CPV12Dlg.h"
#include "platform/Messaging.h"
#include "projects/ProjectRecord.h"
#include "PV12TestConfigs.h"
#include "ScreenshotTexts.h"
#include "sim/CSimPV12Unit.h"
#include "sim/CSimSiBus.h"

int main(int argc, char** argv) {
  QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
  const bool timeChart = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("time");
  LoadScreenshotTexts(QStringLiteral("en"));
  g_strDataRoot = dir.filePath("Quillon");
  QDir().mkpath(g_strDataRoot + "/Projects/projdt8");

  // A standard unit with six ropes on a 2:1 suspension; rope 5 reports a fault.
  PV12CONFIG config = StandardConfig();
  config.bySensors = 6;
  config.nLimit = {1200, 1500, 1800, 2400};
  config.wCan = 5032;
  config.id = {0x00, 0x12, 0x4F, 0x0A, 0x31, 0xC7};
  CSimPV12Unit unit;
  unit.SetImage(PackPV12Config(config));
  unit.SetVersionText("1.07");
  unit.SetLoads({752, 741, 760, 712, 748, 779});
  unit.SetStatus(4, 1);
  unit.SetFramePeriod(5);
  CSimSiBus bus;
  bus.AddDevice(std::string(CPV12Device::kStandardSerial), &unit);

  QTabWidget window;
  auto* page = new CPV12Dlg;
  window.addTab(page, UiTextOfId(475));
  page->SetMainWindow(&window);
  window.resize(1600, 900);
  window.move(0, 0);
  window.show();
  PROJECTRECORD project;
  project.DataID = 8;
  project.Name = QStringLiteral("Lift 4, Harbour Road");
  PostMessage(page, WM_PROJECT_SELECTED, 0, 0, MakeMessagePayload(project));

  page->OnConnect();
  QElapsedTimer timer;
  timer.start();
  while ((page->IsBusy(0) || !page->Control(CPV12Dlg::IDC_SENSORS)->isEnabled()) && timer.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  static_cast<QLineEdit*>(page->Control(CPV12Dlg::IDC_LIMIT_VALUE))->setText(timeChart ? "5" : "3");
  if (timeChart) static_cast<QCheckBox*>(page->Control(CPV12Dlg::IDC_MODE))->click();
  page->OnRecord();
  timer.restart();
  while (timer.elapsed() < (timeChart ? 6000 : 1500)) {
    if (timeChart) unit.SetLoads({int16_t(752 + timer.elapsed() / 40), 741, 760, 712, 748, 779});
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  const int result = app.exec();
  if (page->IsRecording()) page->OnRecord();
  while (page->IsBusy(0)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return result;
}
