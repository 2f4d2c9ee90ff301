// A FIFO among a project's recordings, through the program's start-up: the project page's tree
// loads (the FIFO left out), and SIGTERM ends the program within a short time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

#include <unistd.h>

#include "app/CQuillonApp.h"
#include "app/CQuillonDlg.h"
#include "core/AppGlobals.h"
#include "platform/MessageBox.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "support/NoTipOfDay.h"
#include "support/TestFifo.h"

namespace {
// How soon after SIGTERM the program has ended: less than the close's wait for workers.
constexpr qint64 kFifoRunEndsWithinMs = 6000;
static_assert(kFifoRunEndsWithinMs < CQuillonDlg::kWorkerWaitMs);

TEST(FifoInProject, TheTreeLoadsAndSigtermEndsTheProgram) {
  QSettings().clear();
  testsupport::SwitchOffTipOfDay();
  QSettings().setValue("Update/Address", "https://127.0.0.1:9/update");
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  // The project, in the data root the start-up chooses, before the program starts.
  const QString savedRoot = g_strDataRoot;
  g_strDataRoot = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("Quillon");
  std::unique_ptr<testsupport::CTestFifo> ride, load;
  {
    CProjectDatabase db;
    ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
    ASSERT_TRUE(db.Open());
    QSqlQuery query(db.Connection());
    ASSERT_TRUE(query.exec("DELETE FROM Projekte WHERE DataID = 9001"));
    ASSERT_TRUE(query.exec("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, bGeloescht) "
                           "VALUES (9001, 'Fifo tower', 'projdt9001', 0, 0, 0)"));
    db.Close();
    const QString project = g_strDataRoot + "/Projects/projdt9001";
    ASSERT_TRUE(QDir(project).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(project + "/ACC/VR3") && QDir().mkpath(project + "/Load/MEAS"));
    ride = std::make_unique<testsupport::CTestFifo>(project + "/ACC/VR3/00000009.TML");
    load = std::make_unique<testsupport::CTestFifo>(project + "/Load/MEAS/00000001.TML");
    ASSERT_TRUE(ride->IsMade() && load->IsMade());
  }

  CQuillonApp app;
  app.SetContainerFolder(QStringLiteral(QUILLON_LANG_DIR));
  QElapsedTimer running, sent;
  running.start();
  bool released = false;
  int nodes = -1;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    CProjectDlg* page = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* main = qobject_cast<CQuillonDlg*>(w); main != nullptr && main->isVisible())
        page = qobject_cast<CProjectDlg*>(main->Page(CQuillonDlg::PAGE_PROJECT));
    }
    // A program that waits on a FIFO is let go after a while, so that the test ends (and fails).
    if (running.elapsed() > testsupport::kFifoWaitMs) {
      released = true;
      ride->Release();
      load->Release();
    }
    if (sent.isValid()) {
      if (sent.elapsed() > kFifoRunEndsWithinMs) ::kill(::getpid(), SIGTERM);  // helped on, so that the test ends
      return;
    }
    if (page == nullptr || page->IsLoading()) return;
    const CCustomTreeChildCtrl& tree = page->Tree();
    const std::function<int(HTREEITEM)> count = [&](HTREEITEM node) {
      int n = 1;
      for (HTREEITEM child = tree.GetChildItem(node); child != 0; child = tree.GetNextSiblingItem(child)) n += count(child);
      return n;
    };
    const HTREEITEM project = tree.FindProjectItem(9001);
    nodes = project != 0 ? count(project) : 0;
    sent.start();
    ::kill(::getpid(), SIGTERM);
  });
  watch.start(20);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.ExitInstance(), 0);
  watch.stop();
  const qint64 ranOn = sent.isValid() ? sent.elapsed() : -1;
  SetMessageBoxHandler({});
  QDir(g_strDataRoot + "/Projects/projdt9001").removeRecursively();
  g_strDataRoot = savedRoot;

  EXPECT_FALSE(released) << "the program waited on a FIFO";
  EXPECT_EQ(nodes, 16) << "the project and its kind folders, no recording";
  EXPECT_GE(ranOn, 0);
  EXPECT_LT(ranOn, kFifoRunEndsWithinMs);
}
}  // namespace
