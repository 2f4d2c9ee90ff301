// Shows the acceleration-device page as a user sees it after a download from the simulated
// device and a move into a project, with the English (or, given a language tag, another) UI
// texts: beside the project page (two lift projects in a temporary data root), the page
// connects, lists and downloads four recordings, and the move button takes the checked one
// into the selected project; then both stay on the screen. Not a test: run it under a display
// (Xvfb) and take a picture of the screen once it has printed "ready".
//
//   vr3_page_screenshot [SECONDS_SHOWN] [LANGUAGE]
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "pages/CVR3Dlg.h"
#include "projects/CProjectDlg.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/ProjectRecord.h"
#include "ScreenshotProjects.h"
#include "ScreenshotTexts.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimVR3Device.h"
#include "sim/SimInstrumentBlocks.h"
#include "sim/CSimVR3Recording.h"

int main(int argc, char** argv) {
  // The profile of this run lives in its own folder, not in the user's.
  QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
  LoadScreenshotTexts(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en"));
  g_strAccFolder = dir.filePath("Acc");
  QDir().mkpath(g_strAccFolder + "/Temp");
  g_strDataRoot = dir.filePath("Quillon");
  if (!MakeScreenshotProjects()) return 3;

  // A device with three axes and the fast second Z axis, its rates set to 500 and 3000 Hz.
  CSimVR3Device sim;
  std::vector<uint8_t> block = SimAccelFourAxesBlock(sim.Block());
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
                    {"ACC00043.TML", "", "261213141200", 12000},
                    {"ACC00044.TML", "LIFT 4 UP", "261213143005", 4000}};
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

  // The page in a tab, as the main window's right pane holds it; the project page on the left.
  QSplitter window;
  CScreenshotRelay relay;
  auto* projects = new CProjectDlg(&window);
  projects->SetMainWindow(&relay);
  relay.m_pProjectPage = projects;
  auto* tabs = new QTabWidget(&window);
  auto* page = new CVR3Dlg;
  tabs->addTab(page, UiTextOfId(270));
  page->SetMainWindow(&relay);
  relay.m_pDevicePage = page;
  window.setStretchFactor(1, 1);
  window.resize(1800, 860);
  window.move(0, 0);
  window.show();
  while (projects->IsLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  PROJECTRECORD project;
  project.DataID = 8;
  project.Name = QStringLiteral("Lift 4, Harbour Road");
  PostMessage(page, WM_PROJECT_SELECTED, 0, 0, MakeMessagePayload(project));

  // As a technician does: the connect button, then the recording of lift 4 checked and moved
  // into its project with the move button.
  page->OnConnect();
  WaitForScreenshotDownload(*page);
  CListCtrl_Category_Groups* list = page->List();
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (page->Items().At(size_t(list->GetItemData(row)))->FileName == QLatin1String("ACC00044.TML")) {
      list->SetCheck(row, true);
    }
  }
  page->OnMoveToProject();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  CCustomTreeChildCtrl& tree = projects->Tree();
  const HTREEITEM ride = tree.FindItemInProject(tree.FindProjectItem(8), 7);
  tree.Expand(tree.FindProjectItem(8), true);
  tree.Expand(ride, true);
  tree.SelectItem(tree.GetChildItem(ride));
  std::printf("ready\n");
  std::fflush(stdout);
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  const int result = app.exec();
  page->CloseConnection(0);
  return result;
}
