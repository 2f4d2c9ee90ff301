// The main window with the device pages the program registers: the load-device and
// acceleration-device pages take their fixed places, receive the messages meant for them
// and answer the close check.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "core/UiTextsForTest.h"
#include "pages/CPV12Dlg.h"
#include "pages/CTAVDlg.h"
#include "pages/CVR3Dlg.h"
#include "platform/CClock.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/ProjectRecord.h"
#include "sim/CSimPV12Unit.h"
#include "sim/CSimSiBus.h"
#include "support/WaitUntil.h"
#include "support/NoTipOfDay.h"
#include "support/KilledRunTmpDir.h"

namespace {
constexpr unsigned kProjectSelected = 0x807F;

class DevicePages : public ::testing::Test {
protected:
  void SetUp() override {
    QSettings().clear();
    testsupport::SwitchOffTipOfDay();
    FillUiTextsWithIds();
    SetUiText(1560, QStringLiteral("#1560 \"%1\""));  // the caption with the project's name
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
    RegisterProgramViews();
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().clear();
  }
  static void Pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(DevicePages, LoadDevicePageTakesItsPlaceInTheRightPane) {
  CQuillonDlg dlg;
  auto* tav = qobject_cast<CTAVDlg*>(dlg.Page(CQuillonDlg::PAGE_TAV));
  ASSERT_NE(tav, nullptr);
  EXPECT_EQ(dlg.PageReceiver(CQuillonDlg::PAGE_TAV), tav);
  EXPECT_EQ(tav->objectName(), "TAVPage");
  EXPECT_EQ(dlg.TAVPageId(), 3003);
  ASSERT_NE(dlg.RightPane(), nullptr);
  EXPECT_EQ(CPaneContainer::WindowAt(dlg.RightPane(), 0), tav);
  EXPECT_EQ(dlg.RightPane()->tabText(0), "#104");
  // The places without a page of their own keep their placeholders.
  EXPECT_EQ(dlg.Page(CQuillonDlg::PAGE_VR3)->objectName(), "VR3Page");
  // An idle page with no instrument lets the program end.
  EXPECT_FALSE(tav->IsBusy(0));
  EXPECT_TRUE(dlg.CanClose());
}

TEST_F(DevicePages, SelectedProjectReachesTheLoadDevicePage) {
  CQuillonDlg dlg;
  auto* tav = qobject_cast<CTAVDlg*>(dlg.Page(CQuillonDlg::PAGE_TAV));
  ASSERT_NE(tav, nullptr);
  auto* move = qobject_cast<QPushButton*>(tav->Control(CTAVDlg::IDC_MOVE_TO_PROJECT));
  ASSERT_NE(move, nullptr);
  EXPECT_FALSE(move->isEnabled());

  PROJECTRECORD project;
  project.DataID = 12;
  project.Name = "Lift A";
  PostMessage(&dlg, kProjectSelected, 0, 0, MakeMessagePayload(project));
  Pump();
  EXPECT_EQ(tav->Project().DataID, 12);
  EXPECT_TRUE(move->isEnabled());
  EXPECT_EQ(move->text(), "#1560 \"Lift A\"");

  // No project: the button is disabled and keeps the last caption.
  PostMessage(&dlg, kProjectSelected, 0, 0, MakeMessagePayload(PROJECTRECORD{}));
  Pump();
  EXPECT_EQ(tav->Project().DataID, -1);
  EXPECT_FALSE(move->isEnabled());
  EXPECT_EQ(move->text(), "#1560 \"Lift A\"");
}

TEST_F(DevicePages, AccelerationDevicePageTakesItsPlaceAndHearsTheSelectedProject) {
  CQuillonDlg dlg;
  auto* vr3 = qobject_cast<CVR3Dlg*>(dlg.Page(CQuillonDlg::PAGE_VR3));
  ASSERT_NE(vr3, nullptr);
  EXPECT_EQ(dlg.PageReceiver(CQuillonDlg::PAGE_VR3), vr3);
  EXPECT_EQ(CPaneContainer::WindowAt(dlg.RightPane(), 1), vr3);
  EXPECT_EQ(dlg.RightPane()->tabText(1), "#270");

  PROJECTRECORD project;
  project.DataID = 5;
  project.Name = "Lift B";
  PostMessage(&dlg, kProjectSelected, 0, 0, MakeMessagePayload(project));
  Pump();
  EXPECT_EQ(vr3->Project().DataID, 5);
  auto* move = qobject_cast<QPushButton*>(vr3->Control(CVR3Dlg::IDC_MOVE_TO_PROJECT));
  ASSERT_NE(move, nullptr);
  EXPECT_TRUE(move->isEnabled());
  EXPECT_EQ(move->text(), "#1560 \"Lift B\"");
  // An idle page with no device lets the program end.
  EXPECT_FALSE(vr3->IsBusy(0));
  EXPECT_TRUE(dlg.CanClose());
}
}  // namespace

TEST_F(DevicePages, TheCloseCheckClosesTheTwelveChannelUnitAndRefusesWhileItRecords) {
  CClockSpeedScope speed(10.0);
  CSimPV12Unit unit;
  unit.SetImage(PackPV12Config(PV12CONFIG{}));
  CSimSiBus bus;
  const std::string path = bus.AddDevice(std::string(CPV12Device::kStandardSerial), &unit);
  CQuillonDlg dlg;
  auto* pv12 = qobject_cast<CPV12Dlg*>(dlg.Page(CQuillonDlg::PAGE_PV12));
  ASSERT_NE(pv12, nullptr);
  EXPECT_EQ(pv12->objectName(), "PV12Page");
  auto settle = [pv12] {
    EXPECT_TRUE(testsupport::WaitUntil([pv12] { return !pv12->IsBusy(0); }));
    Pump();
  };
  pv12->OnConnect();
  settle();
  ASSERT_EQ(bus.OpenNow(path), 1);
  pv12->OnRecord();
  ASSERT_TRUE(pv12->IsBusy(0));
  EXPECT_FALSE(dlg.CanClose());
  EXPECT_EQ(bus.OpenNow(path), 1);
  pv12->OnRecord();
  settle();
  EXPECT_TRUE(dlg.CanClose());
  EXPECT_EQ(bus.OpenNow(path), 0);
  EXPECT_FALSE(pv12->IsConnected());
}

// Work folders in TMPDIR that the twelve-channel unit's page of a killed run left go at the
// program's start, removed off the user-interface thread beside the data root's clean-up; a
// user's folder of a like name stays. The start's clean-ups run in the order of the pages: one
// of a page before the unit's holds them until the window is built, so a folder gone by then
// was removed on the window's thread.
TEST_F(DevicePages, TheStartRemovesWorkFoldersOfKilledRunsOffTheUserInterfaceThread) {
  const testsupport::CKilledRunTmpDir tmp;
  ASSERT_TRUE(tmp.IsValid());
  const QString killed = tmp.FilePath(QStringLiteral("quillon-pv12-%1-AbC123").arg(tmp.DeadPid()));
  const QString users = tmp.FilePath(QStringLiteral("quillon-pv12-%1-notes").arg(tmp.DeadPid()));
  for (const QString& folder : {killed, users}) ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
  struct GATE {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<QThread*> ranOn{nullptr};
    void Open() {
      {
        std::lock_guard guard(lock);
        open = true;
      }
      opened.notify_all();
    }
  };
  const auto gate = std::make_shared<GATE>();
  const std::unique_ptr<GATE, void (*)(GATE*)> openAtEnd(gate.get(), [](GATE* g) { g->Open(); });
  CViewRegistry& program = CViewRegistry::Program();
  program.RegisterPage(CQuillonDlg::PAGE_TAV, *program.FindPage(CQuillonDlg::PAGE_TAV), [gate] {
    gate->ranOn = QThread::currentThread();
    std::unique_lock lock(gate->lock);
    gate->opened.wait_for(lock, std::chrono::milliseconds(testsupport::kHangTimeoutMs), [&gate] { return gate->open; });
  });
  {
    CQuillonDlg dlg;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return gate->ranOn != nullptr; }));
    EXPECT_TRUE(QFileInfo::exists(killed)) << "removed while the window was built";
    gate->Open();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !QFileInfo::exists(killed); }));
  }
  RegisterProgramViews();
  EXPECT_NE(gate->ranOn.load(), nullptr);
  EXPECT_NE(gate->ranOn.load(), QCoreApplication::instance()->thread());
  EXPECT_TRUE(QFileInfo::exists(users + "/inner"));
}
