// Shows the project page with a wear monitor's cloud file list (one file queued, one
// downloaded) from the mock cloud, for looking at it (screenshots under Xvfb). Not a test.
//   project_cloud_files_demo SHOT.png [BOX.png]
// With BOX.png the texts are German, and the box that lists the failed downloads is shown as
// the program shows it and photographed too.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "MockCloudProject.h"
#include "core/AppGlobals.h"
#include "core/DeviceCharTable.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/CProjectDlg.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"
#include "sim/CSimWearCloud.h"
#include "wearmonitor/CProjectCloudJobs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("cloud-files.png");
  QTemporaryDir home;
  QCoreApplication::setOrganizationName(QStringLiteral("QuillonDemo"));
  FillDeviceCharTable();
  const QString boxShot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  LoadUiTextsFromCatalogue(boxShot.isEmpty() ? QStringLiteral(QUILLON_EN_TEXTS)
                                             : QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt"));
  CSimWearCloud cloud;
  if (!cloud.Start()) return 1;
  PointProfileAtMockCloud(cloud.Host());
  if (!boxShot.isEmpty()) QSettings().setValue("WearMonitor/ReadTimeoutMs", 15000);  // a failure within seconds
  g_strDataRoot = home.filePath("Quillon");
  QDir().mkpath(g_strDataRoot + "/Projects");
  if (!AddMockCloudProject(7, "Shop Bahnhofstrasse", cloud.Host())) return 1;
  QFile recording(QStringLiteral(QUILLON_DEMO_DATA "/tml/wearmon/QV_310.TML"));
  recording.open(QIODevice::ReadOnly);
  const QByteArray bytes = recording.readAll();
  cloud.SetRawFiles({{"1718454600.TXT", static_cast<quint32>(bytes.size()), false, bytes},
                     {"1718458200.TGZ", 48213},
                     {"1718461800.RGZ", 91022},
                     {"1718465400.TC1", 20480},
                     {"1718544600.TGZ", 51200}});
  if (boxShot.isEmpty()) SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return 1; });
  // With BOX.png: the silent download fails after its time-out and the box lists it. The box
  // runs its own event loop, so a timer looks for it, photographs it and answers it.
  bool photographed = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible()) continue;
      // The file list's information box is answered; the warning is the failed downloads' box.
      if (box->icon() == QMessageBox::Warning && !photographed) {
        photographed = true;
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), boxShot});
      }
      box->done(QMessageBox::Ok);
    }
  });
  if (!boxShot.isEmpty()) look.start(500);
  CProjectCloudJobs::Register();
  CProjectDlg page;
  page.resize(520, 720);
  page.show();
  if (!QTest::qWaitFor([&] { return !page.IsLoading(); }, 20000)) return 1;
  PostMessage(&page, WM_OSTREL_FILE_LIST, 0, 7);
  CCustomTreeChildCtrl& tree = page.Tree();
  auto cloudNode = [&](const QString& name) -> HTREEITEM {
    for (const PROJECTMEASLISTITEM& e : tree.GetMeasList())
      if (e.hItem && e.path == name) return e.hItem;
    return 0;
  };
  if (!QTest::qWaitFor([&] { return cloudNode("1718544600.TGZ") != 0; }, 20000)) return 1;
  cloud.AddFault({SimCloudFault::Silence, "ZB_GetRawDataFileContent", 1, -1});
  PostMessage(&page, WM_OSTREL_QUEUE_ADD, 7, cloudNode("1718454600.TXT"));
  PostMessage(&page, WM_OSTREL_QUEUE_ADD, 7, cloudNode("1718461800.RGZ"));
  QTest::qWait(1500);
  for (HTREEITEM n = tree.GetRootItem(); n; n = tree.GetNextSiblingItem(n)) tree.Expand(n, true);
  const HTREEITEM folder = tree.FindItemInProject(tree.FindProjectItem(7), MEASKIND_OSTREL);
  tree.Expand(folder, true);
  for (HTREEITEM n = tree.GetChildItem(folder); n; n = tree.GetNextSiblingItem(n)) tree.Expand(n, true);
  QTest::qWait(500);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
  if (!boxShot.isEmpty() && !QTest::qWaitFor([&] { return photographed; }, 120000)) return 1;
  page.StopWorkers();
  SetMessageBoxHandler({});
  return 0;
}
