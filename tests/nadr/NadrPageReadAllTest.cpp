// The read-all sequence against the three simulated units: the units plugged in and pulled
// out as the prompts ask, the order of the unit jobs, the files it leaves, and the page back
// in the user's hands after a normal end, a Cancel or a failure.
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <functional>

#include "core/LanguageStrings.h"
#include "../devices/DeviceTestSupport.h"
#include "NadrPageFixture.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "sim/CSimNadrScenario.h"
#include "support/AnsweredClock.h"
#include "support/ClockFasterWhen.h"

namespace {
using namespace nadrtest;

// Calls `hook` when `message` reaches the page, before the page handles it.
class CReadAllMessageHook : public QObject {
public:
  CReadAllMessageHook(QObject* target, unsigned message, std::function<void(const PROGRAMMESSAGE&)> hook)
      : m_message(message), m_hook(std::move(hook)) {
    target->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == CProgramMessageEvent::EventType()) {
      const PROGRAMMESSAGE& m = static_cast<CProgramMessageEvent*>(event)->Message();
      if (m.message == m_message) m_hook(m);
    }
    return false;
  }

private:
  unsigned m_message;
  std::function<void(const PROGRAMMESSAGE&)> m_hook;
};

class ReadAllPage : public NadrScenarioPage {
protected:
  void SetUp() override {
    NadrScenarioPage::SetUp();
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    // Every prompt is recorded; the unit it asks for is plugged in (alone, in mode 2) before
    // Retry, unless the test queued an answer.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_boxes.push_back(request);
      if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
      }
      if (request.strText == "Please connect the KL2 unit!") Plug(m_kl2);
      if (request.strText == "Please connect the TAV unit!") Plug(m_tav);
      if (request.strText == "Please connect the DOV unit!") Plug(m_dov);
      return int(IDRETRY);
    });
  }
  // Plugs `unit` in; with one unit at a time, the others are pulled out.
  void Plug(CSimDevice& unit) {
    if (m_oneAtATime)
      for (CSimDevice* other : {static_cast<CSimDevice*>(&m_dov), static_cast<CSimDevice*>(&m_kl2),
                                static_cast<CSimDevice*>(&m_tav)})
        if (other != &unit) other->Disconnect();
    unit.Reconnect();
  }
  CSimNadrScenario TwoProjects() {
    CSimNadrScenario scenario;
    scenario.Clock(SIMUNIT_SENSOR) = SIMUNITCLOCK{1000, 200000.0, 150.0, {}};
    scenario.Clock(SIMUNIT_LOAD) = SIMUNITCLOCK{1000, 12700.0, -150.0, {}};
    scenario.AddProject("P1").tests = {{4, 3.5, 1.5}, {2, 8.5, 1.5}};
    scenario.AddProject("P2").tests = {{8, 4.0, 1.5}};
    return scenario;
  }
  // Builds the page, presses the read-all button and waits until the sequence ended and
  // every job is done.
  void RunReadAll(int button) {
    MakePage();
    m_page->show();
    m_recorder = std::make_unique<testsupport::CMessageRecorder>(m_page.get());
    m_page->Button(button)->click();
    ASSERT_TRUE(WaitUntil([&] { return !m_page->IsReadAllRunning(); }));
    ASSERT_TRUE(WaitIdle(NADRUNIT_DOV) && WaitIdle(NADRUNIT_KL2) && WaitIdle(NADRUNIT_TAV));
  }
  QString Temp(const QString& relative) const { return g_strNADRFolder + "/Temp/" + relative; }
  bool AllTestFilesWritten() const {
    for (const char* file : {"P1/SEITEFAS/ACCEL000.TML", "P1/SEITEFAS/LOAD0000.TML", "P1/EKARBE/ACCEL000.TML",
                             "P2/NOITCART/LOAD0000.TML"})
      if (!QFile::exists(Temp(file))) return false;
    return true;
  }
  bool PageIsIdle() const {
    const bool buttonsShown = std::all_of(std::begin(kConnectButtons), std::end(kConnectButtons),
                                          [&](int id) { return m_page->Button(id)->isVisibleTo(m_page.get()); });
    return buttonsShown && m_page->List()->isEnabled() && m_page->Button(CNadrDOVDlg::IDC_READ_ALL_USB)->isEnabled() &&
           m_page->Button(CNadrDOVDlg::IDC_READ_INDIVIDUALLY)->isEnabled();
  }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const MESSAGEBOXREQUEST& box : m_boxes) texts << box.strText;
    return texts;
  }

  static constexpr int kConnectButtons[] = {CNadrDOVDlg::IDC_DOV_CONNECT, CNadrDOVDlg::IDC_KL2_CONNECT,
                                            CNadrDOVDlg::IDC_TAV_CONNECT};
  bool m_oneAtATime = false;
};

TEST_F(ReadAllPage, AllUnitsOnUsbRunBothSyncStepsThenBothDownloadsWithoutAPrompt) {
  FillUnits(TwoProjects());
  RunReadAll(CNadrDOVDlg::IDC_READ_ALL_USB);

  EXPECT_TRUE(m_boxes.empty()) << BoxTexts().join(" | ").toStdString();
  // Both sync steps report before the first test file is written: the downloads wait for
  // the second sync step, whichever ends first.
  const auto& messages = m_recorder->Messages();
  std::vector<LPARAM> syncsBeforeFirstFile;
  for (const testsupport::RECORDEDMESSAGE& m : messages) {
    if (m.message == WM_DOV_ROW_UPDATE3) break;
    if (m.message == WM_DOV_TESTS_DONE) syncsBeforeFirstFile.push_back(m.lParam);
  }
  std::sort(syncsBeforeFirstFile.begin(), syncsBeforeFirstFile.end());
  EXPECT_EQ(syncsBeforeFirstFile, (std::vector<LPARAM>{0, 1}));
  EXPECT_TRUE(AllTestFilesWritten());
  EXPECT_TRUE(PageIsIdle());
  EXPECT_EQ(m_page->ReadAllMode(), 1);
  // All links stay open.
  EXPECT_TRUE(m_page->Units().m_KL2.IsOpen() && m_page->Units().m_TAV.IsOpen() && m_page->Units().m_DOV.IsOpen());
  // With QUILLON_SHOT set, the page's picture is saved there; with QUILLON_ROOT_SHOT, the
  // whole screen (run under a virtual X server).
  QCoreApplication::sendPostedEvents();
  if (const QString path = qEnvironmentVariable("QUILLON_SHOT"); !path.isEmpty())
    EXPECT_TRUE(m_page->grab().toImage().save(path));
  if (const QString path = qEnvironmentVariable("QUILLON_ROOT_SHOT"); !path.isEmpty())
    EXPECT_EQ(QProcess::execute("import", {"-window", "root", path}), 0);
}

TEST_F(ReadAllPage, OneUnitAtATimeAsksForEachUnitInTurn) {
  FillUnits(TwoProjects());
  m_kl2.Disconnect();
  m_tav.Disconnect();
  m_oneAtATime = true;
  RunReadAll(CNadrDOVDlg::IDC_READ_INDIVIDUALLY);

  EXPECT_EQ(BoxTexts(), (QStringList{"Please connect the KL2 unit!", "Please connect the TAV unit!",
                                     "Please connect the KL2 unit!"}));
  for (const MESSAGEBOXREQUEST& box : m_boxes) {
    EXPECT_EQ(box.strCaption, "Information");
    EXPECT_EQ(box.nType, unsigned(MB_RETRYCANCEL | MB_ICONWARNING));
  }
  // The sensor unit's sync step, the load device's; the load device's download, then the
  // sensor unit's.
  EXPECT_EQ(Recorded(WM_DOV_TESTS_DONE), (std::vector<LPARAM>{1, 0}));
  EXPECT_EQ(Recorded(WM_DOV_DOWNLOAD_DONE), (std::vector<LPARAM>{0, 1}));
  EXPECT_TRUE(AllTestFilesWritten());
  EXPECT_TRUE(PageIsIdle());
  EXPECT_EQ(m_page->ReadAllMode(), 2);
  EXPECT_FALSE(m_page->Units().m_KL2.IsOpen() || m_page->Units().m_TAV.IsOpen() || m_page->Units().m_DOV.IsOpen());
}

TEST_F(ReadAllPage, NoRowNeedsTheSensorUnitSoItIsLeftOut) {
  for (int button : {CNadrDOVDlg::IDC_READ_ALL_USB, CNadrDOVDlg::IDC_READ_INDIVIDUALLY}) {
    SCOPED_TRACE(button);
    CSimNadrScenario scenario;
    scenario.AddProject("P2").tests = {{8, 4.0, 1.5}};
    FillUnits(scenario);
    RunReadAll(button);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(Recorded(WM_KL2_ENABLE_CONTROLS).empty());
    EXPECT_EQ(Recorded(WM_DOV_TESTS_DONE), (std::vector<LPARAM>{0}));
    EXPECT_TRUE(m_page->IsSyncDone(NADRUNIT_KL2) && m_page->IsDownloadDone(NADRUNIT_KL2));
    EXPECT_TRUE(QFile::exists(Temp("P2/NOITCART/LOAD0000.TML")));
    EXPECT_TRUE(PageIsIdle());
    m_page.reset();
  }
}

TEST_F(ReadAllPage, CancelAtTheFirstPromptGivesTheButtonsBackAndKeepsTheMode) {
  FillUnits(TwoProjects());
  m_dov.Disconnect();
  m_answers = {IDCANCEL};
  RunReadAll(CNadrDOVDlg::IDC_READ_INDIVIDUALLY);

  EXPECT_EQ(BoxTexts(), QStringList{"Please connect the DOV unit!"});
  EXPECT_EQ(m_page->List()->GetItemCount(), 0);
  EXPECT_FALSE(m_page->List()->isEnabled());
  for (int id : kConnectButtons) EXPECT_TRUE(m_page->Button(id)->isVisibleTo(m_page.get()));
  EXPECT_TRUE(m_page->Button(CNadrDOVDlg::IDC_READ_ALL_USB)->isEnabled());
  EXPECT_EQ(m_page->ReadAllMode(), 2);
}

TEST_F(ReadAllPage, BluetoothPortsAreCheckedBeforeAnythingStarts) {
  struct CASE {
    int kl2, dov, tav;
    const char* hint;
  } cases[] = {
      {3, 4, 3, "Please check the Bluetooth settings."},
      {-1, 4, 5, "Please check the Bluetooth settings."},
      {3, 4, 5, "Please verify the Bluetooth pairing."},  // nothing is paired on these ports
  };
  MakePage();
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.hint);
    m_boxes.clear();
    QSettings settings;
    settings.setValue("Bluetooth/KL2", c.kl2);
    settings.setValue("Bluetooth/DOV", c.dov);
    settings.setValue("Bluetooth/TAV12", c.tav);
    settings.sync();
    m_page->OnReadAllBluetooth();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText,
              QStringLiteral("At least one virtual Bluetooth COM port is not set up correctly.\n\n%1").arg(c.hint));
    EXPECT_EQ(m_boxes[0].nType, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(m_page->ReadAllMode(), 0);
    EXPECT_FALSE(m_page->IsReadAllRunning());
  }
  QSettings().remove("Bluetooth");
}

// The three units behind Bluetooth serial ports 3 (sensor unit), 4 (test-control unit) and
// 5 (load device), as their searches remembered them.
class BluetoothReadAllPage : public ReadAllPage {
protected:
  void SetUp() override {
    ReadAllPage::SetUp();
    devtest::ClearProfile();
    QSettings settings;
    settings.setValue("Bluetooth/KL2", 3);
    settings.setValue("Bluetooth/DOV", 4);
    settings.setValue("Bluetooth/TAV12", 5);
  }
  void TearDown() override {
    m_page.reset();  // its links close while the pseudo-terminals still exist
    m_ptys.clear();
    devtest::ClearProfile();
    ReadAllPage::TearDown();
  }
  void Pair(CSimDevice& unit, int port) {
    m_ptys.push_back(std::make_unique<CSimPty>(unit));
    devtest::MapPort(m_dir, *m_ptys.back(), port, true);
  }
  std::vector<std::unique_ptr<CSimPty>> m_ptys;
};

TEST_F(BluetoothReadAllPage, OverBluetoothTheSameFilesAreWrittenAsOverUsb) {
  FillUnits(TwoProjects());
  Pair(m_kl2, 3);
  Pair(m_dov, 4);
  Pair(m_tav, 5);
  {
    // Every request of the sequence is answered: on real time a loaded machine does not let a
    // reply's time-out pass.
    const CClockSpeedScope realTime(1.0);
    RunReadAll(CNadrDOVDlg::IDC_READ_ALL_BLUETOOTH);
  }

  EXPECT_TRUE(m_boxes.empty()) << BoxTexts().join(" | ").toStdString();
  EXPECT_EQ(m_page->ReadAllMode(), 3);
  EXPECT_EQ(m_page->Units().m_DOV.m_nTransport, TRANSPORT_COM);
  EXPECT_TRUE(AllTestFilesWritten()) << "status: " << m_page->StatusText().toStdString();
  EXPECT_TRUE(PageIsIdle());
}

TEST_F(BluetoothReadAllPage, AnUnpairedSensorUnitStopsTheChainBeforeTheLoadDevice) {
  FillUnits(TwoProjects());
  Pair(m_dov, 4);
  Pair(m_tav, 5);
  MakePage();
  {
    // The test-control unit answers both requests of its connect: they run on the slow clock, so
    // that a loaded machine never lets their time-outs pass; the wait on the unpaired sensor
    // unit's port, which is meant to run out, at the test's own speed once both are answered.
    const double speed = CClock::Get().Speed();
    testsupport::CAnsweredClockScope answered;
    testsupport::CClockFasterWhen unpairedWait(speed, [&] { return m_dov.ReplyCount() >= 2; });
    m_page->OnReadAllBluetooth();
  }

  ASSERT_EQ(BoxTexts(), QStringList{"At least one virtual Bluetooth COM port is not set up correctly.\n\n"
                                    "Please verify the Bluetooth pairing."});
  EXPECT_TRUE(m_page->Units().m_DOV.IsOpen());
  EXPECT_FALSE(m_page->Units().m_TAV.IsOpen());
  EXPECT_EQ(m_page->ReadAllMode(), 0);
  EXPECT_FALSE(m_page->IsReadAllRunning());
}

// A unit lost while the sequence runs, and a test-control unit with no project: the
// sequence ends and the page is the user's again.
TEST_F(ReadAllPage, ASyncFailureEndsTheSequenceAndNamesTheUnit) {
  FillUnits(TwoProjects());
  MakePage();
  // The sensor unit is pulled out just as its sync step is to start.
  CReadAllMessageHook hook(m_page.get(), WM_DOV_SEQ_STEP29, [&](const PROGRAMMESSAGE&) { m_kl2.Disconnect(); });
  m_page->Button(CNadrDOVDlg::IDC_READ_ALL_USB)->click();
  ASSERT_TRUE(WaitUntil([&] { return !m_page->IsReadAllRunning(); }));
  ASSERT_TRUE(WaitIdle(NADRUNIT_KL2) && WaitIdle(NADRUNIT_TAV));
  EXPECT_TRUE(PageIsIdle());
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, UiTextOfId(837));
  EXPECT_EQ(m_boxes[0].nType, unsigned(MB_OK | MB_ICONERROR));
}

// The load device's link drops in the middle of a file it sends: the sequence ends naming
// the load device, its lamp goes out, and the units that still answer keep theirs.
TEST_F(ReadAllPage, ALoadDeviceLostDuringAFileReadIsNamedAndShownUnlinked) {
  FillUnits(TwoProjects());
  m_tav.FailNextCommand("DFr", CSimFault::Disconnect(200));
  // No Retry: a prompt would plug the unit back in.
  m_answers = {IDCANCEL, IDCANCEL};
  RunReadAll(CNadrDOVDlg::IDC_READ_ALL_USB);

  ASSERT_EQ(BoxTexts(), QStringList{"Reading all stopped: the TAV unit could not be read."});
  EXPECT_EQ(m_boxes[0].nType, unsigned(MB_OK | MB_ICONERROR));
  EXPECT_EQ(m_page->StatusText(), "Reading all stopped: the TAV unit could not be read.");
  EXPECT_EQ(m_page->Led(NADRUNIT_TAV)->GetLedState(), 0);
  EXPECT_EQ(m_page->Button(CNadrDOVDlg::IDC_TAV_CONNECT)->text(), "Connect");
  for (NADRUNIT unit : {NADRUNIT_KL2, NADRUNIT_DOV}) {
    EXPECT_EQ(m_page->Led(unit)->GetLedState(), 1) << unit;
    EXPECT_FALSE(Text(unit == NADRUNIT_KL2 ? CNadrDOVDlg::IDC_KL2_VERSION : CNadrDOVDlg::IDC_DOV_VERSION).isEmpty());
  }
  EXPECT_TRUE(PageIsIdle());
}

TEST_F(ReadAllPage, ATestControlUnitWithoutProjectsEndsTheSequence) {
  for (int button : {CNadrDOVDlg::IDC_READ_ALL_USB, CNadrDOVDlg::IDC_READ_INDIVIDUALLY}) {
    SCOPED_TRACE(button);
    RunReadAll(button);
    EXPECT_EQ(m_page->List()->GetItemCount(), 0);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(PageIsIdle());
    m_page.reset();
  }
}

}  // namespace
