#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "MainWindowFixtures.h"
#include "core/IDevicePageConnections.h"
#include "core/IProjectPageWorkers.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "support/ManualClock.h"
#include "support/WaitUntil.h"

using namespace mainwindowtest;

namespace {
// A device page whose busy flags the test sets; it logs every connection it closes.
class CFakeDevicePage : public QObject, public IDevicePageConnections {
public:
  CFakeDevicePage(std::string name, int connections, std::string* log)
      : m_busy(connections, false), m_name(std::move(name)), m_log(log) {}
  int ConnectionCount() const override { return static_cast<int>(m_busy.size()); }
  bool IsBusy(int i) const override { return m_busy[i]; }
  void CloseConnection(int i) override {
    *m_log += m_name + std::to_string(i) + " ";
    if (m_bBusyAfterClose) m_busy[i] = true;  // a worker that started meanwhile
  }
  std::vector<bool> m_busy;
  bool m_bBusyAfterClose = false;

private:
  std::string m_name;
  std::string* m_log;
};

// The project page's workers: after being stopped they end at once, once the close has found
// them still running, or never.
enum class WorkersEnd { AtOnce, WhenWaitedFor, Never };
class CFakeProjectPage : public QObject, public IProjectPageWorkers {
public:
  explicit CFakeProjectPage(std::string* log) : m_log(log) {}
  ~CFakeProjectPage() override {
    if (m_worker.joinable()) m_worker.join();
  }
  void StopWorkers() override {
    *m_log += "stop ";
    if (m_end == WorkersEnd::AtOnce) m_bFinished = true;
    if (m_end == WorkersEnd::WhenWaitedFor && !m_worker.joinable()) {
      m_worker = std::thread([this] {
        testsupport::WaitUntilWithoutEvents([this] { return m_bFoundRunning.load(); });
        m_bFinished = true;
      });
    }
  }
  void ResumeWorkers() override { *m_log += "resume "; }
  void AbandonWorkers() override { *m_log += "abandon "; }
  bool WorkersFinished() const override {
    const bool finished = m_bFinished;
    if (!finished) m_bFoundRunning = true;
    return finished;
  }
  bool RunsNestedWork() const override { return m_bNested; }
  std::atomic<bool> m_bFinished{false};
  bool m_bNested = false;  // an export or import in its progress dialog's loop
  WorkersEnd m_end = WorkersEnd::AtOnce;

private:
  std::string* m_log;
  std::thread m_worker;
  mutable std::atomic<bool> m_bFoundRunning{false};
};

class MainWindowClose : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfileWithoutTip();
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
    dlg = std::make_unique<TestDlg>();
    dlg->SetPageReceiver(CQuillonDlg::PAGE_TAV, &tav);
    dlg->SetPageReceiver(CQuillonDlg::PAGE_VR3, &vr3);
    dlg->SetPageReceiver(CQuillonDlg::PAGE_NADR, &nadr);
    dlg->SetPageReceiver(CQuillonDlg::PAGE_PV12, &pv12);
    dlg->SetPageReceiver(CQuillonDlg::PAGE_PROJECT, &project);
  }
  void TearDown() override {
    dlg.reset();
    SetMessageBoxHandler({});
    QSettings().clear();
  }

public:
  std::string log;
  CFakeDevicePage tav{"TAV", 1, &log};
  CFakeDevicePage vr3{"VR3", 1, &log};
  CFakeDevicePage nadr{"NADR", 3, &log};
  CFakeDevicePage pv12{"PV12", 1, &log};
  CFakeProjectPage project{&log};
  std::unique_ptr<TestDlg> dlg;
};

TEST_F(MainWindowClose, ChecksAndClosesTheDevicesInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(MainWindowClose&)> setup;
    bool canClose;
    std::string log;
  };
  const Case cases[] = {
      {"all idle", [](MainWindowClose&) {}, true, "TAV0 VR30 NADR0 NADR1 NADR2 PV120 stop "},
      {"load device busy", [](MainWindowClose& t) { t.tav.m_busy[0] = true; }, false, ""},
      {"load device busy after its close", [](MainWindowClose& t) { t.tav.m_bBusyAfterClose = true; }, false,
       "TAV0 "},
      {"acceleration device busy", [](MainWindowClose& t) { t.vr3.m_busy[0] = true; }, false, "TAV0 "},
      {"acceleration device busy after its close", [](MainWindowClose& t) { t.vr3.m_bBusyAfterClose = true; },
       false, "TAV0 VR30 "},
      {"inspection sensor unit busy: left alone", [](MainWindowClose& t) { t.nadr.m_busy[1] = true; }, true,
       "TAV0 VR30 NADR0 NADR2 PV120 stop "},
      {"all inspection units busy", [](MainWindowClose& t) { t.nadr.m_busy = {true, true, true}; }, true,
       "TAV0 VR30 PV120 stop "},
      {"12-channel unit busy", [](MainWindowClose& t) { t.pv12.m_busy[0] = true; }, false,
       "TAV0 VR30 NADR0 NADR1 NADR2 "},
      {"12-channel unit busy after its close", [](MainWindowClose& t) { t.pv12.m_bBusyAfterClose = true; }, false,
       "TAV0 VR30 NADR0 NADR1 NADR2 PV120 "},
  };
  for (const Case& c : cases) {
    for (CFakeDevicePage* page : {&tav, &vr3, &nadr, &pv12}) {
      page->m_busy.assign(page->m_busy.size(), false);
      page->m_bBusyAfterClose = false;
    }
    log.clear();
    c.setup(*this);
    EXPECT_EQ(dlg->CanClose(), c.canClose) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
  }
}

TEST_F(MainWindowClose, WaitsForTheProjectPageWorkers) {
  project.m_end = WorkersEnd::WhenWaitedFor;
  CClockSpeedScope slow(0.1);  // the close's bound on the wait lasts far longer than a loaded machine's delays
  EXPECT_TRUE(dlg->CanClose());
  EXPECT_TRUE(project.m_bFinished);
}

TEST_F(MainWindowClose, WorkersThatNeverFinishRefuseTheCloseInsteadOfHanging) {
  project.m_end = WorkersEnd::Never;
  const testsupport::CManualClockScope manual;  // the close's bound on the wait passes without real time
  EXPECT_FALSE(dlg->CanClose());
  // The refused close gives the page its work back.
  EXPECT_EQ(log, "TAV0 VR30 NADR0 NADR1 NADR2 PV120 stop resume ");
  // The window stays; a later try succeeds once the workers have ended.
  project.m_bFinished = true;
  EXPECT_TRUE(dlg->CanClose());
}

// SIGTERM's close ends the program also when the project page's workers never finish (one
// waiting on a file): the page is told to go without them. A busy device still keeps it open.
TEST_F(MainWindowClose, TerminationGoesWithoutWorkersThatNeverFinish) {
  project.m_end = WorkersEnd::Never;
  const testsupport::CManualClockScope manual;  // the close's bound on the wait passes without real time
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  vr3.m_busy[0] = true;
  dlg->Terminate();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(log, "TAV0 ");

  vr3.m_busy[0] = false;
  log.clear();
  dlg->Terminate();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(log, "TAV0 VR30 NADR0 NADR1 NADR2 PV120 stop abandon ");
}

// A close reached from inside an export's or import's progress loop (SIGTERM, the close box)
// cannot wait for that work, which ends only after the close has returned: the close stops
// the page (which cancels the work), refuses without waiting, and closes the window once the
// work has ended.
TEST_F(MainWindowClose, ACloseDuringNestedWorkFollowsOnceItHasEnded) {
  project.m_end = WorkersEnd::Never;
  project.m_bNested = true;
  const testsupport::CManualClockScope manual;  // a close that waited would never end
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  dlg->close();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(log, "TAV0 VR30 NADR0 NADR1 NADR2 PV120 stop ");
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg->isVisible());

  // The work ends as its Cancel does; the page's other workers have ended.
  project.m_bNested = false;
  project.m_bFinished = true;
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !dlg->isVisible(); }));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// The close that follows the nested work is refused when a device page has become busy
// meanwhile: the page, stopped by the first try, takes up its work again.
TEST_F(MainWindowClose, ACloseRefusedOnceNestedWorkHasEndedGivesThePageItsWorkBack) {
  project.m_end = WorkersEnd::Never;
  project.m_bNested = true;
  const testsupport::CManualClockScope manual;
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  dlg->close();
  EXPECT_EQ(log, "TAV0 VR30 NADR0 NADR1 NADR2 PV120 stop ");

  vr3.m_busy[0] = true;  // a download started meanwhile
  log.clear();
  project.m_bNested = false;
  EXPECT_TRUE(testsupport::WaitUntil([&] { return log.find("resume") != std::string::npos; }));
  EXPECT_EQ(log, "TAV0 resume ");
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(MainWindowClose, CloseBoxOkAndEscapeAllGoThroughTheCloseCheck) {
  enum class Way { CloseBox, Ok, Escape };
  for (Way way : {Way::CloseBox, Way::Ok, Way::Escape}) {
    SetUp();
    auto request = [&] {
      if (way == Way::CloseBox) dlg->close();
      if (way == Way::Ok) dlg->findChild<QPushButton*>()->click();
      if (way == Way::Escape) QTest::keyClick(dlg.get(), Qt::Key_Escape);
    };
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    vr3.m_busy[0] = true;
    log.clear();
    request();
    EXPECT_TRUE(dlg->isVisible()) << static_cast<int>(way);
    EXPECT_EQ(log, "TAV0 ");

    vr3.m_busy[0] = false;
    log.clear();
    request();
    EXPECT_FALSE(dlg->isVisible()) << static_cast<int>(way);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(log, "TAV0 VR30 NADR0 NADR1 NADR2 PV120 stop ");
  }
}

TEST_F(MainWindowClose, PlaceholderPagesDoNotHoldTheCloseUp) {
  TestDlg plain;
  EXPECT_TRUE(plain.CanClose());
}
}  // namespace
