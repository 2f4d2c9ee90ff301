// Shows the acceleration-device page as a user sees it after a download from the simulated
// device, with the English (or, given a language tag, another) UI texts: the page connects,
// lists and downloads three recordings, and then stays on the screen. Not a test: run it
// under a display (Xvfb) and take a picture of the screen once it has printed "ready".
//
//   vr3_page_screenshot [SECONDS_SHOWN] [LANGUAGE]
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "pages/CVR3Dlg.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ProjectRecord.h"
#include "ScreenshotTexts.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimVR3Device.h"
#include "sim/CSimVR3Recording.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
  LoadScreenshotTexts(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en"));
  QTemporaryDir dir;
  g_strAccFolder = dir.filePath("Acc");
  QDir().mkpath(g_strAccFolder + "/Temp");

  // A device with three axes and the fast second Z axis, its rates set to 500 and 3000 Hz.
  CSimVR3Device sim;
  std::vector<uint8_t> block = sim.Block();
  block[64] = 0x0F;
  block[65] = 1;
  block[68] = '6';
  block[76] = 2;
  block[77] = 1;
  block[78] = 21;
  for (int k = 0; k < 4; ++k) block[79 + k] = k < 3 ? 2 : 8;
  for (int k = 0; k < 4; ++k) {
    const uint16_t rate = k < 3 ? 500 : 3000;
    block[83 + 2 * k] = static_cast<uint8_t>(rate & 0xFF);
    block[84 + 2 * k] = static_cast<uint8_t>(rate >> 8);
  }
  sim.SetBlock(block);
  sim.Files().AddFolder("TML");
  const struct {
    const char* name;
    const char* id;
    const char* when;
    int samples;
  } recordings[] = {{"ACC00041.TML", "LIFT 3 UP", "261212081522", 4000},
                    {"ACC00042.TML", "LIFT 3 DOWN", "261212082010", 4000},
                    {"ACC00043.TML", "", "261213141200", 12000}};
  for (const auto& r : recordings) {
    CSimVR3Recording recording;
    recording.block = block;
    recording.id = QString::fromLatin1(r.id);
    recording.dateTime = r.when;
    recording.samples = r.samples;
    sim.Files().AddFile(QStringLiteral("TML/") + r.name, recording.Bytes());
  }
  CSimHidBridge bridge;
  bridge.AddDevice(0x10C4, 0x8982, QStringLiteral("VR30001"), &sim);

  // The page in a tab, as the main window's right pane holds it.
  QTabWidget tabs;
  auto* page = new CVR3Dlg;
  tabs.addTab(page, UiTextOfId(270));
  tabs.resize(1100, 640);
  tabs.show();
  PROJECTRECORD project;
  project.DataID = 7;
  project.Name = QStringLiteral("Lift 3, Market Street");
  PostMessage(page, WM_PROJECT_SELECTED, 0, 0, MakeMessagePayload(project));

  // As a technician does: the connect button.
  page->OnConnect();
  QElapsedTimer timer;
  timer.start();
  while (page->IsConnectThreadRunning() && timer.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  std::printf("ready\n");
  std::fflush(stdout);
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  const int result = app.exec();
  page->CloseConnection(0);
  return result;
}
