// Shows the batch evaluation page as a user sees it after four files were dropped on it (two
// recordings of the acceleration device, a hand-terminal download, a ride-analysis file
// and a text file), with the English UI texts, and saves a picture of it. Not a test: run it
// under a display (xvfb-run) to look at the page; it stays open for the given milliseconds
// after the rows have settled, so that the screen can be captured from outside. With "run"
// the batch run follows: the workbook goes to WORKBOOK (default: beside OUTPUT.png) and the
// recordings into a temporary project, and the picture shows the page after the run.
//
//   batch_page_screenshot OUTPUT.png [MILLISECONDS] [run [WORKBOOK]]
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>

#include "BatchFixtures.h"
#include "OlderRideFiles.h"
#include "ScreenshotTexts.h"
#include "SyntheticRide.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "evaluation/EvaluationThreads.h"
#include "pages/CBatchProcessingDlg.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "projects/ProjectFolders.h"

#include <cstdio>


int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const int holdMs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
  LoadScreenshotTexts(QStringLiteral("en"));
  InstallEvaluationBodies();
  QTemporaryDir dir;
  g_strAccFolder = dir.filePath("ACC");
  QDir().mkpath(g_strAccFolder);

  const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(1000);
  batchtest::RIDEFILE f;
  f.samples = static_cast<int>(ride.z.size());
  f.acceleration = [&ride](int i) {
    const auto k = static_cast<std::size_t>(i);
    return std::array<double, 3>{ride.x[k], ride.y[k], ride.z[k]};
  };
  const QString rideA = dir.filePath("Lift3_up_down.TML"), rideB = dir.filePath("Lift3_again.TML");
  batchtest::WriteRide(rideA, f);
  batchtest::WriteRide(rideB, f);
  olderride::DLDFILE dld;
  for (int i = 0; i < 4000; ++i) {
    olderride::DLDSAMPLE s;
    s.counter = i % 250;
    dld.samples.push_back(s);
  }
  const QString dldPath = dir.filePath("HT0815.DLD");
  batchtest::WriteBytes(dldPath, dld.Bytes());
  const QString analyser = dir.filePath("GK_ride.TML");
  batchtest::WriteBytes(analyser, batchtest::RideAnalysisBytes(std::vector<std::array<std::int16_t, 3>>(3000, {0, 0, 0}), 100));
  const QString notes = dir.filePath("notes.txt");
  batchtest::WriteBytes(notes, "not a recording");

  MEASUREMENTREF request;
  request.project.Name = QStringLiteral("Lift 3, Market Street");
  request.project.DataID = 12;
  request.project.ratedSpeed = 1.6;
  request.project.limitID = 1;
  request.project.limitSet.limits[16] = 1.0;  // maxacc
  request.project.limitSet.limits[17] = 1.0;  // maxdec
  QTabWidget tabs;
  auto* page = new CBatchProcessingDlg(request);
  tabs.addTab(page, UiTextOfId(553) + QStringLiteral("-") + request.project.Name);
  tabs.resize(1280, 600);
  tabs.show();
  for (const QString& path : {rideA, rideB, dldPath, analyser, notes}) page->AddFile(path);

  const QDeadlineTimer deadline(120000);
  auto settled = [page] {
    for (int i = 0; i < page->RowCount(); ++i) {
      const BATCHARRAYDEF& row = *page->Row(i);
      if (!row.bConverted || (row.bConversionOk && !row.bEvaluated)) return false;
    }
    return !page->IsConverterBusy();
  };
  while (!settled() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("run")) {
    g_strDataRoot = dir.filePath("root");
    CreateProjectFolderTree(ProjectFolderOfDataDir(ProjectDataDirName(page->Request().project.DataID)),
                            PROJECTFOLDERS::All);
    const QString workbook = argc > 4 ? QString::fromLocal8Bit(argv[4])
                                      : QFileInfo(QString::fromLocal8Bit(argv[1])).dir().filePath("Batch.xlsx");
    SetFileDialogHandler([workbook](const FILEDIALOGREQUEST&) { return workbook; });
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST& r) {
      std::fprintf(stderr, "%s\n", r.strText.toLocal8Bit().constData());
      return IDOK;
    });
    page->OnProcess();
  }
  const QDeadlineTimer hold(holdMs);
  while (!hold.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // No event loop runs here, so the widgets the list let go of are deleted by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return tabs.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
