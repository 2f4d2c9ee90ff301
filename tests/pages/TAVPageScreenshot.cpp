// Shows the load-device page as a user sees it after a download from the simulated
// instrument, with the English (or, given a language tag, another) UI texts, and saves a
// picture of it. Not a test: run it under a display (xvfb-run) to look at the page.
//
//   tav_page_screenshot OUTPUT.png [LANGUAGE]
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>

#include <vector>

#include "ScreenshotTexts.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "pages/CTAVDlg.h"
#include "platform/CClock.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ProjectRecord.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"

namespace {
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(QUILLON_TEST_DATA_DIR "/tml/tav/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  LoadScreenshotTexts(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en"));
  QTemporaryDir dir;
  g_strTAVFolder = dir.filePath("TAV");

  CSimTAVDevice sim;
  const char* const folders[] = {"ADJUST", "BALANCE", "TRACTION", "COMBPLAT", "MEAS", "SINGLE"};
  for (const char* folder : folders) {
    QDir().mkpath(g_strTAVFolder + "/Temp/" + folder);
    sim.Files().AddFolder(folder);
  }
  sim.SetVersion(3, 6, 7);
  std::vector<uint8_t> block(CSimTAVDevice::kBlockLength, 0);
  const uint8_t id[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  std::copy(std::begin(id), std::end(id), block.begin() + 255);
  block[261] = 17;
  block[262] = 5;
  block[263] = 24;
  block[252] = 1;
  block[253] = 2;
  sim.SetBlock(block);
  sim.Files().AddFile("SINGLE/W0001.TML", Fixture("SINGLE.TML"));
  sim.Files().AddFile("ADJUST/T0001.TML", Fixture("ADJUST.TML"));
  sim.Files().AddFile("BALANCE/B0001.TML", Fixture("BALANCE.TML"));
  sim.Files().AddFile("TRACTION/R0001.TML", Fixture("BALANCE.TML"));
  sim.Files().AddFile("COMBPLAT/C0001.TML", Fixture("COMBPLAT.TML"));
  sim.Files().AddFile("MEAS/M0001.TML", Fixture("MEAS313.TML"));
  sim.Files().AddFile("MEAS/M0002.TML", Fixture("MEAS367.TML"));
  sim.Files().AddListedName("MEAS", "../x");
  CSimHidBridge bridge;
  bridge.AddDevice(0x10C4, 0x88C8, QStringLiteral("TAV0001"), &sim);

  // The page in a tab, as the main window's right pane holds it.
  QTabWidget tabs;
  auto* page = new CTAVDlg;
  tabs.addTab(page, UiTextOfId(104));
  tabs.resize(1100, 640);
  tabs.show();
  PROJECTRECORD project;
  project.DataID = 7;
  project.Name = QStringLiteral("Lift 3, Market Street");
  PostMessage(page, WM_PROJECT_SELECTED, 0, 0, MakeMessagePayload(project));

  page->OnConnect();
  QElapsedTimer timer;
  timer.start();
  while (page->IsConnectThreadRunning() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const bool saved = tabs.grab().save(QString::fromLocal8Bit(argv[1]));
  page->CloseConnection(0);
  return saved ? 0 : 1;
}
