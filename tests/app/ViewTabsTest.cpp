/*
 * Drives the main window through its messages and checks the tabs, page relays, status line and
 * sensor list that result. The view tests register a factory for a message, post that message with
 * its payload and call Pump, which works off the queue; CTestView plays the view. In the relay
 * tests a CRecorder takes the place of a fixed page and keeps what the window hands on. A new
 * window has seven tabs, three left and four right, and gives its first view the id 3009. The
 * sensor tests fill the database before the window is built, because the check belongs to its
 * start.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "MainWindowFixtures.h"
#include "core/SensorRegistry.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "platform/MessageBox.h"
#include "projects/CProjectDlg.h"
#include "projects/MeasurementRef.h"
#include "SensorTableForStart.h"
#include "support/WaitUntil.h"

using namespace mainwindowtest;

namespace {
// Message values, written out.
constexpr unsigned kOpenChartView = 0x8012;
// Goes to the view. The view answers with kTabClosed to its top-level window and returns the same
// wParam and lParam, by which the window finds the tab.
constexpr unsigned kTabClose = 0x8017;
constexpr unsigned kTabClosed = 0x8018;
constexpr unsigned kOpenMySensors = 0x8057;
// For the four show messages wParam 1 asks for the tab and 0 takes it away.
constexpr unsigned kShowTAVTab = 0x8066;
constexpr unsigned kShowVR3Tab = 0x8067;
constexpr unsigned kShowNADRTab = 0x8068;
constexpr unsigned kShowPV12Tab = 0x8069;
// Left is wParam 0 with lParam -1, right is wParam 1 with lParam 1.
constexpr unsigned kCursorStep = 0x8078;
constexpr unsigned kProjectSelected = 0x807F;
constexpr unsigned kUnitLoadChanged = 0x8052;
// wParam is the number of files left, lParam the amount left in units of 1/1024 MByte: 1536 shows
// as 1.5.
constexpr unsigned kQueueStatus = 0x8085;
// wParam is the number of files done, lParam the number found: 5 of 10 shows as 50 %.
constexpr unsigned kListProgress = 0x8089;

// A view with a worker that runs until the view is asked to close; it keeps a copy of its
// measurement and records the cursor steps it is sent.
class CTestView : public QWidget {
public:
  CTestView(const VIEWREQUEST& request, QWidget* parent) : QWidget(parent) {
    // The reference is valid only during the factory call, hence the copy; it is null for messages
    // without a measurement, such as kOpenMySensors, and m_ref then stays at its defaults.
    if (request.pRef != nullptr) m_ref = *request.pRef;
    ++s_nAlive;
    m_worker = std::thread([this] {
      while (m_bRun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  // The worker must be joined here at the latest: destroying a std::thread that is still joinable
  // ends the program. This covers views that go away with their window without having been asked
  // to close.
  ~CTestView() override {
    StopWorker();
    --s_nAlive;
  }
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam) {
    StopWorker();  // joined before the answer
    s_bJoinedBeforeAnswer = !m_worker.joinable();
    // Posted, not sent, so the window removes and deletes this view after the handler has
    // returned, not while it is still running.
    PostMessage(window(), kTabClosed, wParam, lParam);
    return 0;
  }
  LRESULT OnCursorStep(WPARAM wParam, LPARAM lParam) {
    m_steps.emplace_back(wParam, lParam);
    return 0;
  }
  // May be called twice, as happens when OnTabClose is followed by the destructor: the joinable
  // test skips the second join.
  void StopWorker() {
    m_bRun = false;
    if (m_worker.joinable()) m_worker.join();
  }

  // Static, because the tests read both values after the view has been deleted. The count goes up
  // and down in the constructor and destructor, so 0 means that no test view is left.
  static inline int s_nAlive = 0;
  static inline bool s_bJoinedBeforeAnswer = false;
  MEASUREMENTREF m_ref;
  std::vector<std::pair<WPARAM, LPARAM>> m_steps;

private:
  // Atomic because the worker reads it while the window's thread clears it.
  std::atomic<bool> m_bRun{true};
  std::thread m_worker;
  CMessageMap m_messageMap{this, {{kTabClose, &CTestView::OnTabClose}, {kCursorStep, &CTestView::OnCursorStep}}};
};

std::unique_ptr<QWidget> MakeTestView(const VIEWREQUEST& request, QWidget* parent) {
  return std::make_unique<CTestView>(request, parent);
}

// The project name differs from the name in the project record on purpose: a title with "Tower A"
// was built from projectName, one with "Tower A record" from project.Name.
MEASUREMENTREF Measurement(const QString& path = "/data/Projects/A/ride1.tml") {
  MEASUREMENTREF ref;
  ref.path = path;
  ref.projectName = "Tower A";
  ref.measName = "Ride 1";
  ref.kind = 3;
  ref.project.Name = "Tower A record";
  ref.project.DataID = 17;
  return ref;
}

class MainWindowViews : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfileWithoutTip();
    g_arrSensors.RemoveAll();
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
    // Tab titles and the status line are put together from these texts, so fixing them here lets
    // the tests compare whole strings.
    const std::pair<int, const char*> texts[] = {
        {120, "remaining"},       {289, "Data transmission"},
        {327, "Set limits"},      {374, "New measurement"},
        {381, "Online measurement"}, {882, "Force measurement"},
        {455, "My sensors"},      {461, "Import"},
        {508, "Escalator"},       {552, "Frequency"},
        {553, "Batch Processing"}, {571, "New hydraulic test"},
        {646, "file(s) found"},   {647, "file(s)"},
        {675, "Generate report"}, {380, "Sound level"}};
    for (const auto& [id, text] : texts) SetUiText(id, QString::fromUtf8(text));
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().clear();
    g_arrSensors.RemoveAll();
    // Works off what the closed window left in the queue, so that it does not run into the next
    // test.
    Pump();
  }
  // A null pane gives an empty list, which is the expected result once the right pane has gone
  // with its last tab. Names does the same.
  static QStringList Titles(QTabWidget* pane) {
    QStringList titles;
    for (int i = 0; pane != nullptr && i < pane->count(); ++i) titles << pane->tabText(i);
    return titles;
  }
  static QStringList Names(QTabWidget* pane) {
    QStringList names;
    for (int i = 0; pane != nullptr && i < pane->count(); ++i) names << CPaneContainer::WindowAt(pane, i)->objectName();
    return names;
  }
};

// --- Opening views -------------------------------------------------------------------------

TEST_F(MainWindowViews, TwoRequestsForOneFileOpenTwoTabs) {
  TestDlg dlg;
  dlg.Views().Register(kOpenChartView, MakeTestView);
  for (int i = 0; i < 2; ++i) PostMessage(&dlg, kOpenChartView, 0, 0, MakeMessagePayload(Measurement()));
  Pump();

  const QList<CPaneContainer::TABENTRY>& tabs = dlg.PaneContainer()->TabList();
  // Seven fixed pages plus the two views, which therefore sit at indexes 7 and 8.
  ASSERT_EQ(tabs.size(), 9);
  EXPECT_EQ(tabs[7].strTitle, "Ride 1 | Tower A");
  EXPECT_EQ(tabs[8].strTitle, "Ride 1 | Tower A");
  EXPECT_EQ(tabs[7].nImage, 2);
  EXPECT_EQ(tabs[7].nCtrlId, 3009);
  EXPECT_EQ(tabs[8].nCtrlId, 3010);
  EXPECT_EQ(dlg.PaneContainer()->PaneOf(3009), dlg.RightPane());
  EXPECT_EQ(dlg.PaneContainer()->PaneOf(3010), dlg.RightPane());
  // The view opened last is the selected one.
  EXPECT_EQ(dlg.PaneContainer()->CurrentCtrlId(dlg.RightPane()), 3010);
  // Each view keeps its own copy of the request.
  for (int i : {7, 8}) {
    auto* view = dynamic_cast<CTestView*>(tabs[i].pWnd.data());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_ref, Measurement());
  }
}

TEST_F(MainWindowViews, RequestThatOpensNoViewIsFreedAndOpensNothing) {
  // LeakSanitizer watches that every request below is freed.
  struct Case {
    const char* name;
    bool registered;
    bool factoryFails;
    bool withPayload;
  };
  const Case cases[] = {
      {"view cannot be created", true, true, true},
      {"no view registered", false, false, true},
      {"request without its measurement", true, false, false},
  };
  for (const Case& c : cases) {
    // A new window for each case, so the counts and the next id start from the same values.
    TestDlg dlg;
    int calls = 0;
    if (c.registered) {
      dlg.Views().Register(kOpenChartView, [&](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
        ++calls;
        if (c.factoryFails) return nullptr;
        return MakeTestView(request, parent);
      });
    }
    PostMessage(&dlg, kOpenChartView, 0, 0, c.withPayload ? MakeMessagePayload(Measurement()) : nullptr);
    Pump();
    // Seven tabs in all and four on the right is the state of a new window, so no empty tab was
    // left behind.
    EXPECT_EQ(dlg.PaneContainer()->TabList().size(), 7) << c.name;
    EXPECT_EQ(Titles(dlg.RightPane()).size(), 4) << c.name;
    EXPECT_EQ(dlg.NextCtrlId(), 3009) << c.name;  // no id taken
    // Only the first case reaches the factory: the second has none, and the third is turned away
    // before the call because its measurement is missing.
    EXPECT_EQ(calls, c.registered && c.withPayload ? 1 : 0) << c.name;
  }
  // A request still queued when the window goes away is freed with it.
  {
    TestDlg dlg;
    dlg.Views().Register(kOpenChartView, MakeTestView);
    PostMessage(&dlg, kOpenChartView, 0, 0, MakeMessagePayload(Measurement()));
  }
  // The last window was destroyed without a Pump, so its request opened no view; the views of the
  // earlier tests must be gone as well.
  EXPECT_EQ(CTestView::s_nAlive, 0);
}

TEST_F(MainWindowViews, EachOpenMessageHasItsTitleAndImage) {
  struct Case {
    unsigned message;
    int payload;  // 0 none, 1 measurement, 2 project name
    QString title;
    int image;
  };
  const Case cases[] = {
      {0x8012, 1, "Ride 1 | Tower A", 2},          {0x8024, 1, "Ride 1 | Tower A", 2},
      {0x8061, 1, "Ride 1 | Tower A", 2},          {0x806F, 1, "Ride 1 | Tower A", 8},
      {0x8051, 1, "Ride 1 | Tower A", 2},          {0x8075, 1, "New hydraulic test | Tower A", 2},
      {0x806B, 1, "Escalator", 8},                 {0x806D, 1, "Ride 1 | Sound level | Tower A", 8},
      {0x8071, 1, "Batch Processing | Tower A record", 5}, {0x808A, 1, "Generate report | Tower A", 9},
      {0x802F, 2, "Online measurement | Tower B", 2}, {0x8079, 2, "Force measurement | Tower B", 2},
      {0x802C, 0, "Set limits", 5},                {0x8057, 0, "My sensors", 5},
      {0x8058, 0, "Import", 5},                    {0x8070, 0, "Frequency", 5},
  };
  TestDlg dlg;
  std::vector<VIEWREQUEST> seen;
  for (const Case& c : cases) {
    // A factory for each message of the table is registered before the first post, and each one
    // records the request it was given. The order of seen is thus the order of the cases.
    dlg.Views().Register(c.message, [&seen](const VIEWREQUEST& request, QWidget* parent) {
      seen.push_back(request);
      seen.back().pRef = nullptr;  // not valid after the call
      return MakeTestView(request, parent);
    });
  }
  for (const Case& c : cases) {
    // Stays null for payload kind 0; those views open without one.
    MessagePayloadPtr payload;
    if (c.payload == 1) payload = MakeMessagePayload(Measurement());
    if (c.payload == 2) payload = MakeMessagePayload(QString("Tower B"));
    PostMessage(&dlg, c.message, 0x51, 23, std::move(payload));
    Pump();
    // A new view is appended, so the last entry belongs to the message just posted.
    const CPaneContainer::TABENTRY& tab = dlg.PaneContainer()->TabList().last();
    EXPECT_EQ(tab.strTitle, c.title) << std::hex << c.message;
    EXPECT_EQ(tab.nImage, c.image) << std::hex << c.message;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, c.message);
    EXPECT_EQ(seen.back().wParam, 0x51u);  // the tree item, where the message carries one
    EXPECT_EQ(seen.back().lParam, 23);     // the project number of a project-name request
    EXPECT_EQ(seen.back().pMainWnd, &dlg);
  }
  EXPECT_EQ(seen.size(), std::size(cases));
  // Index 10 is message 0x802F, the first of the two cases that carry a project name.
  EXPECT_EQ(seen[10].strProjectName, "Tower B");
}

TEST_F(MainWindowViews, RegisteredTitleFunctionNamesTheTab) {
  TestDlg dlg;
  // The function replaces the built-in title, which for this message is plain "Escalator" as in
  // the table above. It may use pRef because the message is posted with a measurement.
  dlg.Views().Register(0x806B, MakeTestView,
                       [](const VIEWREQUEST& request) { return request.pRef->measName + " | Escalator"; });
  PostMessage(&dlg, 0x806B, 0x77, 0, MakeMessagePayload(Measurement()));
  Pump();
  EXPECT_EQ(dlg.PaneContainer()->TabList().last().strTitle, "Ride 1 | Escalator");
}

TEST_F(MainWindowViews, ViewAfterTheRightPaneWentAwayGetsANewRightPane) {
  for (const char* section : {"TAV12Tab", "VR3Tab", "NADRTab", "PV12Tab"}) {
    // Written before the window is built, so it starts without the four device tabs and hence with
    // the left pane alone.
    QSettings().setValue(QString(section) + "/Show", 0);
  }
  TestDlg dlg;
  Pump();
  ASSERT_EQ(dlg.PaneContainer()->Panes().size(), 1);
  dlg.Views().Register(kOpenChartView, MakeTestView);
  PostMessage(&dlg, kOpenChartView, 0, 0, MakeMessagePayload(Measurement()));
  Pump();
  const QList<QTabWidget*> panes = dlg.PaneContainer()->Panes();
  ASSERT_EQ(panes.size(), 2);
  EXPECT_EQ(panes[1], dlg.RightPane());
  // The new pane holds the view and nothing else; the hidden device pages do not come back with
  // it.
  EXPECT_EQ(Titles(dlg.RightPane()), QStringList({"Ride 1 | Tower A"}));
  EXPECT_EQ(Names(dlg.LeftPane()), QStringList({"ProjectPage", "AdminPage", "SettingsPage"}));
}

// --- Closing a tab ------------------------------------------------------------------------

QAbstractButton* CloseButtonOf(QTabWidget* pane, QWidget* window) {
  // The button is looked up by the window's position, as positions shift when tabs are removed.
  // The result is null if the tab has no button on its right side.
  const int index = CPaneContainer::PositionOf(pane, window);
  return qobject_cast<QAbstractButton*>(pane->tabBar()->tabButton(index, QTabBar::RightSide));
}

TEST_F(MainWindowViews, CloseButtonAsksTheViewAndRemovesTheTabWhenItAnswers) {
  TestDlg dlg;
  dlg.Views().Register(kOpenChartView, MakeTestView);
  PostMessage(&dlg, kOpenChartView, 0, 0, MakeMessagePayload(Measurement()));
  Pump();
  // A QPointer turns null when the view is deleted, which is how the test sees below that the
  // tab's window was destroyed and not merely taken out.
  QPointer<CTestView> view = dynamic_cast<CTestView*>(dlg.PaneContainer()->TabList().last().pWnd.data());
  ASSERT_NE(view, nullptr);
  QAbstractButton* close = CloseButtonOf(dlg.RightPane(), view);
  ASSERT_NE(close, nullptr);

  close->click();
  // The tab stays until the view has answered.
  EXPECT_EQ(CPaneContainer::PositionOf(dlg.RightPane(), view), 4);
  // Cleared after the click and before Pump: the flag can be true below only if the view handled
  // the close request from the queue, not inside click().
  CTestView::s_bJoinedBeforeAnswer = false;
  Pump();
  EXPECT_TRUE(CTestView::s_bJoinedBeforeAnswer);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(CTestView::s_nAlive, 0);
  EXPECT_EQ(dlg.PaneContainer()->TabList().size(), 7);
  EXPECT_EQ(Names(dlg.RightPane()), QStringList({"TAVPage", "VR3Page", "NADRPage", "PV12Page"}));
}

TEST_F(MainWindowViews, FixedPagesAndBadAnswersCloseNothing) {
  TestDlg dlg;
  // The settings page does not answer its close button.
  CloseButtonOf(dlg.LeftPane(), dlg.Page(CQuillonDlg::PAGE_SETTINGS))->click();
  Pump();
  // Answers with a zero tab or tab area, or naming a fixed page, are ignored.
  const std::pair<WPARAM, LPARAM> answers[] = {
      {0, 1}, {static_cast<WPARAM>(dlg.SettingsPageId()), 0}, {static_cast<WPARAM>(dlg.ProjectPageId()), 1},
      {static_cast<WPARAM>(dlg.TAVPageId()), 1}, {4711, 1}};
  // The last answer names a tab that was not opened here and has to be ignored like the others.
  for (const auto& [wParam, lParam] : answers) PostMessage(&dlg, kTabClosed, wParam, lParam);
  Pump();
  EXPECT_EQ(dlg.PaneContainer()->TabList().size(), 7);
  EXPECT_EQ(Names(dlg.LeftPane()), QStringList({"ProjectPage", "AdminPage", "SettingsPage"}));
  EXPECT_EQ(Names(dlg.RightPane()), QStringList({"TAVPage", "VR3Page", "NADRPage", "PV12Page"}));
  // The tab lists above show that the pages are still in place; this shows that the window still
  // holds its pointers to them.
  for (int page = 0; page < CQuillonDlg::PAGE_COUNT; ++page) {
    EXPECT_NE(dlg.Page(static_cast<CQuillonDlg::FIXEDPAGE>(page)), nullptr);
  }
}

// --- Device tabs ----------------------------------------------------------------------------

TEST_F(MainWindowViews, ShowMessagesRemoveAndAppendDeviceTabs) {
  TestDlg dlg;
  struct Step {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    QStringList right;
  };
  // The steps build on one another in a single window, so their order matters. VR3 starts in
  // second place; after being hidden and shown again it stands last, since a returning page does
  // not get its old place back.
  const Step steps[] = {
      {kShowVR3Tab, 1, 1, {"TAVPage", "VR3Page", "NADRPage", "PV12Page"}},  // unchanged state
      {kShowVR3Tab, 0, 1, {"TAVPage", "NADRPage", "PV12Page"}},
      {kShowVR3Tab, 1, 0, {"TAVPage", "NADRPage", "PV12Page", "VR3Page"}},  // appended at the end
      {kShowVR3Tab, 1, 0, {"TAVPage", "NADRPage", "PV12Page", "VR3Page"}},  // shown already
      {kShowTAVTab, 0, 1, {"NADRPage", "PV12Page", "VR3Page"}},
      {kShowNADRTab, 0, 1, {"PV12Page", "VR3Page"}},
      {kShowPV12Tab, 0, 1, {"VR3Page"}},
      {kShowVR3Tab, 0, 1, {}},  // the right pane goes with its last tab
      {kShowPV12Tab, 1, 0, {"PV12Page"}},  // and comes back
  };
  for (const Step& step : steps) {
    PostMessage(&dlg, step.message, step.wParam, step.lParam);
    Pump();
    EXPECT_EQ(Names(dlg.RightPane()), step.right) << std::hex << step.message << " " << step.wParam;
    // With no device tab left only the left pane remains; as soon as one is shown there are two
    // again.
    EXPECT_EQ(dlg.PaneContainer()->Panes().size(), step.right.isEmpty() ? 1 : 2);
  }
  // A hidden page is kept, not destroyed.
  EXPECT_NE(dlg.Page(CQuillonDlg::PAGE_TAV), nullptr);
}

// --- Messages to the pages ------------------------------------------------------------------

TEST_F(MainWindowViews, PostedRelaysReachTheProjectPageUnchanged) {
  const unsigned relayed[] = {0x8013, 0x802D, 0x802E, 0x8034, 0x8036, 0x8038, 0x8049, 0x8054, 0x8055,
                              0x805B, 0x805C, 0x806C, 0x807C, 0x8080, 0x8081, 0x808C, 0x808E};
  TestDlg dlg;
  CRecorder project;
  dlg.SetPageReceiver(CQuillonDlg::PAGE_PROJECT, &project);
  // Plain pointers for comparing addresses only; ownership moves into the queue with the payload.
  std::vector<const CMessagePayload*> sent;
  for (size_t i = 0; i < std::size(relayed); ++i) {
    MessagePayloadPtr payload = MakeMessagePayload(QString("file %1").arg(i));
    sent.push_back(payload.get());
    // Different values for each message: the first carries 0x100 and -1, the third 0x102 and -3. A
    // swapped, reordered or dropped message shows up, and the negative lParam shows that the sign
    // survives.
    PostMessage(&dlg, relayed[i], 0x100 + i, -static_cast<LPARAM>(i) - 1, std::move(payload));
  }
  Pump();
  ASSERT_EQ(project.m_received.size(), std::size(relayed));
  for (size_t i = 0; i < std::size(relayed); ++i) {
    const RECEIVED& r = project.m_received[i];
    EXPECT_EQ(r.message, relayed[i]);
    EXPECT_EQ(r.wParam, 0x100 + i);
    EXPECT_EQ(r.lParam, -static_cast<LPARAM>(i) - 1);
    EXPECT_EQ(r.payload, sent[i]) << "the same object is passed on";
    EXPECT_EQ(r.text, QString("file %1").arg(i));
  }
}

TEST_F(MainWindowViews, SentRelaysReturnAfterTheProjectPageHandledThem) {
  TestDlg dlg;
  CRecorder project;
  dlg.SetPageReceiver(CQuillonDlg::PAGE_PROJECT, &project);
  // A worker sends as the import and the inspection views do; the project page writes into the
  // lent record before the worker goes on.
  for (unsigned message : {0x802Au, 0x805Au, 0x8090u}) {
    PROJECTRECORD record;
    std::atomic<bool> done{false};
    // Start values that differ from the expected 0 and 42, so a call that did nothing cannot pass.
    LRESULT result = -1;
    int dataIdSeen = -1;
    std::thread worker([&] {
      // The payload carries a pointer to the record, not a copy. The record lives in this loop
      // body and outlasts the call because the worker is joined below.
      result = SendMessage(&dlg, message, 0, 5, MakeMessagePayload(&record));
      dataIdSeen = record.DataID;
      done = true;
    });
    // The window's thread must keep handling events here: the worker waits inside SendMessage
    // until the message has been handled, so joining at once would block both threads.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 0) << std::hex << message << ": the window's own answer";
    // The 42 is written by the receiver. The worker read it right after SendMessage returned,
    // which proves that the page was finished by then.
    EXPECT_EQ(dataIdSeen, 42) << std::hex << message;
    ASSERT_FALSE(project.m_received.empty());
    EXPECT_EQ(project.m_received.back().message, message);
    EXPECT_EQ(project.m_received.back().lParam, 5);
  }
  EXPECT_EQ(project.m_received.size(), 3u);
}

TEST_F(MainWindowViews, UnitLoadChangeGoesToTheProjectPageAndThe12ChannelPage) {
  TestDlg dlg;
  CRecorder project;
  CRecorder pv12;
  dlg.SetPageReceiver(CQuillonDlg::PAGE_PROJECT, &project);
  dlg.SetPageReceiver(CQuillonDlg::PAGE_PV12, &pv12);
  PostMessage(&dlg, kUnitLoadChanged, 1, 0);
  Pump();
  // One posted message must arrive once at either page with the same values; it carries no payload
  // that would have to be divided.
  for (const CRecorder* page : {&project, &pv12}) {
    ASSERT_EQ(page->m_received.size(), 1u);
    EXPECT_EQ(page->m_received[0].message, kUnitLoadChanged);
    EXPECT_EQ(page->m_received[0].wParam, 1u);
    EXPECT_EQ(page->m_received[0].lParam, 0);
  }
}

TEST_F(MainWindowViews, SelectedProjectReachesEachDevicePageWithARecordOfItsOwn) {
  TestDlg dlg;
  CRecorder tav;
  CRecorder vr3;
  CRecorder pv12;
  CRecorder project;
  dlg.SetPageReceiver(CQuillonDlg::PAGE_TAV, &tav);
  dlg.SetPageReceiver(CQuillonDlg::PAGE_VR3, &vr3);
  dlg.SetPageReceiver(CQuillonDlg::PAGE_PV12, &pv12);
  dlg.SetPageReceiver(CQuillonDlg::PAGE_PROJECT, &project);
  PROJECTRECORD record;
  record.Name = "Tower C";
  record.DataID = 31;
  PostMessage(&dlg, kProjectSelected, 0, 31, MakeMessagePayload(record));
  PostMessage(&dlg, kProjectSelected, 0, 32);  // no record: nothing to hand on
  Pump();
  std::vector<const CMessagePayload*> payloads;
  for (const CRecorder* page : {&tav, &vr3, &pv12}) {
    // The second message, with lParam 32 and no record, must not arrive, so one message per page
    // is right.
    ASSERT_EQ(page->m_received.size(), 1u);
    EXPECT_EQ(page->m_received[0].message, kProjectSelected);
    EXPECT_EQ(page->m_received[0].lParam, 31);
    EXPECT_EQ(page->m_received[0].projectName, "Tower C");
    payloads.push_back(page->m_received[0].payload);
  }
  // A payload has one owner, so the window has to make a separate one for each of the three pages;
  // equal addresses would mean that two pages share an object.
  EXPECT_NE(payloads[0], payloads[1]);
  EXPECT_NE(payloads[1], payloads[2]);
  EXPECT_NE(payloads[0], payloads[2]);
  // The message is meant for the device pages; the project page gets no echo of it.
  EXPECT_TRUE(project.m_received.empty());
}

TEST_F(MainWindowViews, MessagesForPagesThatDoNotTakeThemAreFreed) {
  // LeakSanitizer watches the payloads: the placeholder pages handle nothing, and a page
  // receiver that has gone away receives nothing.
  TestDlg dlg;
  auto gone = std::make_unique<CRecorder>();
  dlg.SetPageReceiver(CQuillonDlg::PAGE_VR3, gone.get());
  // The receiver is destroyed while still registered. The window has to notice this by itself,
  // which the null PageReceiver at the end confirms.
  gone.reset();
  PostMessage(&dlg, 0x8013, 0, 0, MakeMessagePayload(std::pair<QString, MEASUREMENTREF>("chart.png", Measurement())));
  PostMessage(&dlg, 0x8034, 17, 0, MakeMessagePayload(QString("/data/acc.tml")));
  PROJECTRECORD record;
  record.Name = "Tower D";
  PostMessage(&dlg, kProjectSelected, 0, 4, MakeMessagePayload(record));
  Pump();
  EXPECT_EQ(dlg.PageReceiver(CQuillonDlg::PAGE_VR3), nullptr);
}

// --- Status line ----------------------------------------------------------------------------

TEST_F(MainWindowViews, StatusLineShowsTheCloudTransfers) {
  // The amounts are written with the decimal sign of the user's locale, so the expected texts take
  // it from there.
  const QString point = QLocale().decimalPoint();
  struct Case {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    QString text;
    bool visible;
  };
  // The percentage is a whole number: 1 of 3 gives 33. With 0 files found it is 0 and the bracket
  // is left out, so nothing is divided by zero. The line hides when done equals a total above 0,
  // or when both the files and the amount left are 0; 0 files with 2048 left still shows.
  const Case cases[] = {
      {kListProgress, 5, 10, "Data transmission 50 % (10 file(s) found)", true},
      {kListProgress, 10, 10, "Data transmission 100 % (10 file(s) found)", false},
      {kListProgress, 0, 0, "Data transmission 0 %", true},
      {kListProgress, 1, 3, "Data transmission 33 % (3 file(s) found)", true},
      {kQueueStatus, 0, 0, "remaining 0 file(s) / 0" + point + "0 MByte ...", false},
      {kQueueStatus, 0, 2048, "remaining 0 file(s) / 2" + point + "0 MByte ...", true},
      {kQueueStatus, 3, 1536, "remaining 3 file(s) / 1" + point + "5 MByte ...", true},
      {kQueueStatus, 2, 0, "remaining 2 file(s) / 0" + point + "0 MByte ...", true},
  };
  TestDlg dlg;
  // Before the first message the line is there but empty. The cases then share this window, so a
  // line hidden by one case has to come back in the next.
  EXPECT_FALSE(dlg.StatusLine()->isHidden());
  EXPECT_TRUE(dlg.StatusLine()->text().isEmpty());
  for (const Case& c : cases) {
    PostMessage(&dlg, c.message, c.wParam, c.lParam);
    Pump();
    EXPECT_EQ(dlg.StatusLine()->text(), c.text);
    EXPECT_EQ(!dlg.StatusLine()->isHidden(), c.visible) << c.text.toStdString();
  }
}

// --- Cursor keys ------------------------------------------------------------------------------

TEST_F(MainWindowViews, CursorKeysStepTheSelectedViewOfTheRightPane) {
  TestDlg dlg;
  dlg.OnHotKey(0);  // a device page is selected: nothing to step, nothing breaks
  dlg.Views().Register(kOpenChartView, MakeTestView);
  PostMessage(&dlg, kOpenChartView, 0, 0, MakeMessagePayload(Measurement()));
  Pump();
  // Opening the view also selected it, and the selected window of the right pane is the one the
  // keys step.
  auto* view = dynamic_cast<CTestView*>(CPaneContainer::CurrentWindow(dlg.RightPane()));
  ASSERT_NE(view, nullptr);
  dlg.OnHotKey(0);
  dlg.OnHotKey(1);
  // The keys themselves, through the application's shortcuts.
  dlg.show();
  dlg.activateWindow();
  // Shortcuts take effect in an active window; it is set directly rather than left to the window
  // system.
  QApplication::setActiveWindow(&dlg);
  // One key goes to the main window and one to the view, as the shortcuts have to work from both.
  QTest::keyClick(&dlg, Qt::Key_Left, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
  // The first pair comes from the two OnHotKey calls, the second from the keys. The call made
  // before the view existed leaves no trace.
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, -1}, {1, 1}, {0, -1}, {1, 1}};
  EXPECT_EQ(view->m_steps, expected);
}

TEST_F(MainWindowViews, CursorKeysWithoutARightPaneSendNothing) {
  for (const char* section : {"TAV12Tab", "VR3Tab", "NADRTab", "PV12Tab"}) {
    QSettings().setValue(QString(section) + "/Show", 0);
  }
  TestDlg dlg;
  CRecorder project;
  dlg.SetPageReceiver(CQuillonDlg::PAGE_PROJECT, &project);
  // The project pane is all that is left, and a step must not be passed to it instead.
  dlg.OnHotKey(1);
  Pump();
  EXPECT_TRUE(project.m_received.empty());
}

// --- Sensor calibration at start --------------------------------------------------------------

// The sensor lists a new window opens by itself, counted once the project page's tree loader
// has ended and its nodes are in.
int SensorListsOpenedAtStart(TestDlg& dlg) {
  // Shared with the factory, which stays registered in the window after this function has
  // returned; a local counter would be gone by then.
  auto opened = std::make_shared<int>(0);
  // Has to be registered before the queue is worked off: a request for the list that finds no view
  // opens nothing and would not be counted.
  dlg.Views().Register(kOpenMySensors, [opened](const VIEWREQUEST& request, QWidget* parent) {
    ++*opened;
    return MakeTestView(request, parent);
  });
  auto* project = static_cast<CProjectDlg*>(dlg.Page(CQuillonDlg::PAGE_PROJECT));
  EXPECT_TRUE(testsupport::WaitUntil([project] { return !project->IsLoading(); }));
  // The loader's end may leave messages in the queue, among them the request for the list; they
  // have to be handled before counting.
  Pump();
  return *opened;
}

// A sensor that only a measurement file of a project names, filed by the tree loader while the
// window starts: the check at start sees it. Many projects come before the one with the file,
// so the loader is still at work when the window's construction ends.
TEST_F(MainWindowViews, SensorFiledByTheProjectTreeLoaderIsCheckedAtStart) {
  // Empties the stored sensors, so the one in the measurement file is the only one that can be
  // due.
  StoreSensorsForStart({});
  // The window makes its data folder below the documents folder; the projects are put there.
  const QString projects = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillon/Projects";
  // Projects 1 to 40 are empty; project 41 gets the file.
  constexpr int kProjectsBefore = 40;
  {
    // This block closes the database again before the window opens it.
    CProjectDatabase db;
    CDbUse use(db);
    ASSERT_TRUE(use.IsOpen());
    QSqlQuery insert(use.Connection());
    ASSERT_TRUE(insert.prepare("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, bGeloescht) "
                               "VALUES (?, ?, ?, 0, 0, 0)"));
    for (int id = 1; id <= kProjectsBefore + 1; ++id) {
      // Values are bound in the order of the question marks: id, name, data folder. They have to
      // be bound anew for each exec.
      insert.addBindValue(id);
      // Gives P01 to P40 and then Zz, so the project with the file comes last both by number and
      // by name.
      insert.addBindValue(id <= kProjectsBefore ? QString("P%1").arg(id, 2, 10, QChar('0')) : QString("Zz"));
      insert.addBindValue(QString("projdt%1").arg(id));
      ASSERT_TRUE(insert.exec());
    }
    // An inspection device's recording whose sensor was calibrated in June 2024 for a year.
    const QString folder = QString("%1/projdt%2/YX").arg(projects).arg(kProjectsBefore + 1);
    ASSERT_TRUE(QDir().mkpath(folder));
    // QFile::copy does not overwrite, so a file left over from an earlier run would fail here; the
    // folders are removed at the end for that reason.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/caldrix/v103.yxr", folder + "/lift.yxr"));
  }
  {
    TestDlg dlg;
    const int opened = SensorListsOpenedAtStart(dlg);
    EXPECT_EQ(opened, 1);
  }
  {
    CProjectDatabase db;
    CDbUse use(db);
    EXPECT_TRUE(QSqlQuery(use.Connection()).exec("DELETE FROM Projekte"));
  }
  // Rows, folders, the sensors in memory and the stored sensors are all cleared, since the later
  // tests start windows on the same data.
  for (int id = 1; id <= kProjectsBefore + 1; ++id) QDir(QString("%1/projdt%2").arg(projects).arg(id)).removeRecursively();
  g_arrSensors.RemoveAll();
  StoreSensorsForStart({});
}

TEST_F(MainWindowViews, DueSensorWithItsWarningOpensTheSensorListOnce) {
  struct SENSOR {
    int weeks;
    bool warn;
  };
  struct Case {
    const char* name;
    std::vector<SENSOR> sensors;
    int warningWeeks;  // -1: not set (4)
    int lists;
  };
  // A sensor counts when its warning is wanted and the weeks left are not above the limit, 4
  // unless set: 4 opens the list, 5 does not, but 5 does with a limit of 6. Three due sensors
  // still open one list.
  const Case cases[] = {
      {"overdue, warning wanted", {{-3, true}}, -1, 1},
      {"overdue, no warning", {{-3, false}}, -1, 0},
      {"due at the limit", {{4, true}}, -1, 1},
      {"due after the limit", {{5, true}}, -1, 0},
      {"longer warning period", {{5, true}}, 6, 1},
      {"several due sensors", {{-1, true}, {2, true}, {0, true}}, -1, 1},
      {"no valid date", {{999, true}}, -1, 0},
      {"no sensors", {}, -1, 0},
  };
  for (const Case& c : cases) {
    // Run for each case, or the 6 weeks of one case would still hold in the next.
    ClearProfileWithoutTip();
    if (c.warningWeeks >= 0) QSettings().setValue("SensorHandling/CalibWarningWeeks", c.warningWeeks);
    // The project page reads the sensors from the database: calibration dates that leave the
    // wanted number of weeks (999: no date).
    std::vector<SENSORREPORTITEM> items;
    int n = 0;
    for (const SENSOR& s : c.sensors) {
      SENSORREPORTITEM item;
      item.serial = QString("ABCD%1").arg(++n, 8, 10, QChar('0'));
      item.calibPeriod = 365;
      // Three days beyond the full weeks keep the result away from a week boundary, where the time
      // of day could tip it. For 4 weeks this is 31 days, for -3 weeks -24 days.
      const int days = s.weeks * 7 + (s.weeks >= 0 ? 3 : -3);
      // Calibration date plus the period of 365 days gives the due date: for 31 days left the
      // calibration lies 334 days back, for -24 it lies 389 days back. For 999 the date is left
      // invalid and days is not used.
      item.calibDate = s.weeks == 999 ? QDateTime() : QDateTime::currentDateTime().addDays(days - 365);
      item.bWarn = s.warn;
      items.push_back(item);
    }
    // Stored before the window is built, as its project page reads the sensors while starting.
    StoreSensorsForStart(items);
    TestDlg dlg;
    const int opened = SensorListsOpenedAtStart(dlg);
    EXPECT_EQ(opened, c.lists) << c.name;
    // Checked only when a list is expected; otherwise the last tab is one of the fixed pages.
    if (c.lists == 1) {
      EXPECT_EQ(dlg.PaneContainer()->TabList().last().strTitle, "My sensors") << c.name;
    }
  }
}
}  // namespace
