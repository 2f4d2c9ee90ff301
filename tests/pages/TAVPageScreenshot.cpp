// Shows the load-device page as a user sees it after a download from the simulated
// instrument, with the English (or, given a language tag, another) UI texts, and saves a
// picture of it. Not a test: run it under a display (xvfb-run) to look at the page.
//
//   tav_page_screenshot OUTPUT.png [LANGUAGE]
//   tav_page_screenshot --projects SECONDS
//
// With --projects the project page (two projects on a database in a temporary data root)
// stands beside the load-device page, as in the main window, for SECONDS: the program prints
// the screen points of the first continuous recording's row and of the second project's
// node, so that a pointer driven from outside can drag the row onto the project; at the end
// it prints the files of the projects' load folders.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

#include "ScreenshotProjects.h"
#include "ScreenshotTexts.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "pages/CTAVDlg.h"
#include "projects/CProjectDlg.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "platform/CClock.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ProjectRecord.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"
#include "sim/SimInstrumentBlocks.h"

namespace {
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(QUILLON_TEST_DATA_DIR "/tml/tav/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PrintPoint(const char* what, const QPoint& point) {
  std::printf("%s %d %d\n", what, point.x(), point.y());
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const bool withProjects = QByteArray(argv[1]) == "--projects";
  LoadScreenshotTexts(argc > 2 && !withProjects ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en"));
  QTemporaryDir dir;
  g_strTAVFolder = dir.filePath("TAV");
  g_strDataRoot = dir.filePath("Quillon");
  if (withProjects && !MakeScreenshotProjects()) return 3;

  CSimTAVDevice sim;
  const char* const folders[] = {"ADJUST", "BALANCE", "TRACTION", "COMBPLAT", "MEAS", "SINGLE"};
  for (const char* folder : folders) {
    QDir().mkpath(g_strTAVFolder + "/Temp/" + folder);
    sim.Files().AddFolder(folder);
  }
  sim.SetVersion(3, 6, 7);
  sim.SetBlock(SimLoadDeviceBlock({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, QDate(2024, 5, 17), 1, 2));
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

  // The page in a tab, as the main window's right pane holds it; the project page on the left.
  QSplitter window;
  std::unique_ptr<CProjectDlg> projects;
  CScreenshotRelay relay;
  if (withProjects) {
    projects = std::make_unique<CProjectDlg>(&window);
    projects->SetMainWindow(&relay);
    relay.m_pProjectPage = projects.get();
  }
  auto* tabs = new QTabWidget(&window);
  auto* page = new CTAVDlg;
  tabs->addTab(page, UiTextOfId(104));
  page->SetMainWindow(&relay);
  relay.m_pDevicePage = page;
  window.setStretchFactor(withProjects ? 1 : 0, 1);
  window.resize(withProjects ? 1500 : 1100, withProjects ? 820 : 640);
  window.move(0, 0);
  window.show();
  PROJECTRECORD project;
  project.DataID = 7;
  project.Name = QStringLiteral("Lift 3, Market Street");
  PostMessage(page, WM_PROJECT_SELECTED, 0, 0, MakeMessagePayload(project));

  page->OnConnect();
  WaitForScreenshotDownload(*page);
  if (!withProjects) {
    const bool saved = tabs->grab().save(QString::fromLocal8Bit(argv[1]));
    page->CloseConnection(0);
    return saved ? 0 : 1;
  }

  // Where the pointer starts and ends a drag of M0001.TML onto the second project.
  while (projects->IsLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  CListCtrl_Category_Groups* list = page->List();
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (page->Measurements()[size_t(list->GetItemData(row))].strFileName != QLatin1String("M0001.TML")) continue;
    PrintPoint("row", list->viewport()->mapToGlobal(list->visualItemRect(list->RowItem(row)).center()));
  }
  CCustomTreeChildCtrl& tree = projects->Tree();
  const HTREEITEM target = tree.FindProjectItem(8);
  PrintPoint("project", tree.viewport()->mapToGlobal(tree.GetLabelRect(target).center()));
  QTimer::singleShot(std::max(1, QByteArray(argv[2]).toInt()) * 1000, &app, &QCoreApplication::quit);
  app.exec();
  QDirIterator files(ProjectsFolder(), {QStringLiteral("*.TML")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) std::printf("stored %s\n", qPrintable(QDir(ProjectsFolder()).relativeFilePath(files.next())));
  std::fflush(stdout);
  page->CloseConnection(0);
  return 0;
}
