// The wear report tab: default periods, the generate/stop button, the status line and
// progress, the print step, refused periods and a prompt close during a run.
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "platform/WindowMessages.h"
#include "wearmonitor/CQVReportDlg.h"
#include "core/UiTextsForTest.h"
#include "wearmonitor/ReportDataFixture.h"
#include "support/WaitUntil.h"
#include "wearmonitor/CloudEndpoints.h"
#include "core/PrintfNumber.h"

namespace {
// The fixture drives a real tab against the mock cloud of the base class and reaches the end of a
// run through the event loop, so a test presses the button and then calls WaitForEnd. The print
// hook replaces paper output: it counts prints and notes whether both statistics still existed at
// that moment.
class QVReportDlgTest : public ReportDataTest {
protected:
  void SetUp() override {
    ReportDataTest::SetUp();
    ASSERT_TRUE(LoadEnglishUiTexts());  // the status texts are texts of the catalogue
    SetUiText(298, QStringLiteral("Stop"));
    MEASUREMENTREF ref;
    // The base fixture writes the connection settings for project 7; with another number the tab
    // would find none.
    ref.project.DataID = 7;
    m_tab = std::make_unique<CQVReportDlg>(ref);
    m_tab->OnInitDialog();
    m_tab->SetDefaultPeriods(QDateTime(QDate(2026, 3, 15), QTime(14, 37, 12)));
    // The hook is set on the class, not on the tab, and captures this fixture, so TearDown has to
    // clear it before the fixture goes away.
    CQVReportDlg::SetPrintHook([this](CQVReportDlg& tab) {
      ++m_prints;
      m_statsAtPrint = tab.m_pStatsPeriod != nullptr && tab.m_pStatsCompare != nullptr;
    });
    m_lift.InstallOn(m_cloud);
    m_tab->show();
  }
  void TearDown() override {
    // The tab goes first, while the mock cloud and the temporary data root it works with still
    // exist.
    m_tab.reset();
    CQVReportDlg::SetPrintHook({});
    ReportDataTest::TearDown();
  }
  bool WaitForEnd() {
    // Waiting runs the event loop, which lets the tab handle what its thread reported. The idle
    // flag alone is not enough, since the button gets its text back separately. The result is
    // false on a time-out, so callers assert it.
    return QTest::qWaitFor([this] { return m_tab->m_bIdle && m_tab->GenerateButton()->text() == "Generate report"; }, testsupport::kHangTimeoutMs);
  }
  // Sets the report period only; the comparison period keeps its defaults of 1 to 7 March.
  void SetDates(QDate reportStart, QDate reportEnd) {
    m_tab->DateEdit(1429)->setDate(reportStart);
    m_tab->DateEdit(1430)->setDate(reportEnd);
  }

  std::unique_ptr<CQVReportDlg> m_tab;
  int m_prints = 0;
  bool m_statsAtPrint = false;
};

TEST_F(QVReportDlgTest, OpenedOnTheFifteenthReportsTheLastTwoWeeks) {
  // The default dates were already set in SetUp; the zone matters for the UTC times of the
  // requests sent after the click.
  const TimeZoneScope tz("Europe/Berlin");
  EXPECT_EQ(m_tab->DateEdit(1429)->date(), QDate(2026, 3, 8));
  EXPECT_EQ(m_tab->DateEdit(1430)->date(), QDate(2026, 3, 14));
  EXPECT_EQ(m_tab->DateEdit(1433)->date(), QDate(2026, 3, 1));
  EXPECT_EQ(m_tab->DateEdit(1434)->date(), QDate(2026, 3, 7));
  m_tab->GenerateButton()->click();
  EXPECT_EQ(m_tab->GenerateButton()->text(), "Stop");
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_prints, 1);
  EXPECT_TRUE(m_statsAtPrint);
  // The statistics live through the print step and are gone once the run has ended.
  EXPECT_EQ(m_tab->m_pStatsPeriod, nullptr);
  EXPECT_EQ(m_tab->StatusText(), "");
  EXPECT_EQ(m_tab->m_dtReportStart, COleDateTime(2026, 3, 8, 0, 0, 0));
  EXPECT_EQ(m_tab->m_dtReportEnd, COleDateTime(2026, 3, 14, 23, 59, 59));
  EXPECT_EQ(m_tab->m_dtCompareEnd, COleDateTime(2026, 3, 7, 23, 59, 59));
  // The report period is requested before the comparison period, so the first ride request belongs
  // to 8 March and the last one to 7 March. Berlin is one hour ahead of UTC on both days.
  const QList<SIMCLOUDREQUEST> rides = RequestsTo("/single-ride/");
  ASSERT_FALSE(rides.isEmpty());
  EXPECT_EQ(rides.first().Query("from"), "2026-03-07T23:00:00.000Z");  // 8 March, 00:00 in Berlin
  EXPECT_EQ(rides.last().Query("to"), "2026-03-07T22:59:59.000Z");     // 7 March, 23:59:59
}

TEST_F(QVReportDlgTest, StatusCodesMoveTheLineAndTheBar) {
  struct Step {
    int code;
    LPARAM lParam;
    QString text;
    int progress;
  };
  const QString compare = UiDateText(QDate(2026, 3, 1)) + " - " +
                          UiDateText(QDate(2026, 3, 7));
  // The steps share one tab and depend on their order. Progress comes from the low 16 bits, so
  // 0x10000 + 40 shows 40, and 120 is cut to 100. The unknown code 19 changes nothing: text and
  // bar stay as the KPI step before it left them. The failure codes put the bar back to 0.
  const Step steps[] = {
      {QVRS_RIDES_COMPARE, 37, "Reading ride data for period " + compare, 37},
      {QVRS_RIDES_COMPARE, 0x10000 + 40, "Reading ride data for period " + compare, 40},
      {QVRS_INI_FAILED, 0, "Failed to get settings!", 0},
      {QVRS_KPI_COMPARE, 120, "Reading KPI histories for period " + compare, 100},
      {19, 55, "Reading KPI histories for period " + compare, 100},
      {QVRS_FLOOR_MISMATCH, 0, "The floor count in the cloud settings does not match!", 0},
      {QVRS_NO_MEMORY, 0, "Failed to allocate enough memory!", 0},
  };
  for (const Step& s : steps) {
    m_tab->OnReportStatus(s.code, s.lParam);
    EXPECT_EQ(m_tab->StatusText(), s.text) << s.code;
    EXPECT_EQ(m_tab->Progress(), s.progress) << s.code;
  }
  EXPECT_EQ(m_tab->GenerateButton()->text(), "Generate report");
}

TEST_F(QVReportDlgTest, ReversedAndOverLongPeriodsAreRefused) {
  struct Case {
    QDate start, end;
    QString text;
  };
  // Both end days count. From 28 February 2025 to 1 March 2026 is 367 days, one too many; starting
  // on 1 March 2025 gives exactly 366, which is accepted below.
  const Case cases[] = {
      {QDate(2026, 3, 14), QDate(2026, 3, 8), "The period ends before it starts!"},
      {QDate(2025, 2, 28), QDate(2026, 3, 1), "A period may cover at most 366 days!"},
  };
  for (const Case& c : cases) {
    SetDates(c.start, c.end);
    m_tab->GenerateButton()->click();
    EXPECT_EQ(m_tab->StatusText(), c.text);
    EXPECT_EQ(m_tab->GenerateButton()->text(), "Generate report");
    EXPECT_TRUE(m_tab->m_bIdle);
  }
  // A refused period is caught before anything is sent to the cloud.
  EXPECT_EQ(m_cloud.RequestCount(), 0);
  SetDates(QDate(2025, 3, 1), QDate(2026, 3, 1));  // 366 days
  m_tab->GenerateButton()->click();
  EXPECT_EQ(m_tab->GenerateButton()->text(), "Stop");
  m_tab->GenerateButton()->click();  // stop
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_prints, 0);
}

TEST_F(QVReportDlgTest, ASecondPressStopsTheRunWithoutAReport) {
  // Slow ride answers keep the run busy long enough for the second press to meet a working thread.
  m_cloud.AddFault({SimCloudFault::Delay, "/single-ride/", 0, -1, 200, {}, {}, 50});
  m_tab->GenerateButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !RequestsTo("/single-ride/").isEmpty(); }, testsupport::kHangTimeoutMs));
  m_tab->GenerateButton()->click();
  // The press clears the running flag at once, while the thread notices it later; WaitForEnd
  // covers that gap.
  EXPECT_FALSE(m_tab->m_bRunning);
  m_tab->GenerateButton()->click();  // the thread has not ended yet: nothing happens
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_prints, 0);
  EXPECT_EQ(m_tab->m_pStatsPeriod, nullptr);
  // A requested stop is not a failure, so no message remains.
  EXPECT_EQ(m_tab->StatusText(), "");
}

TEST_F(QVReportDlgTest, AFailedRunGivesTheButtonBackAndKeepsTheFailureShown) {
  struct Case {
    std::function<void()> arrange;
    QString text;
  };
  // The cases build on each other. The second puts a complete ini back before it drops one of the
  // six labels. The third leaves that mismatch in place, but missing credentials end the run
  // before the labels are read.
  const Case cases[] = {
      {[this] { m_cloud.SetIniFile(CSimWearLift::IniFile(6, "suspension_means/suspension")); },
       "Some setting items are missing!"},
      {[this] {
         m_cloud.SetIniFile(CSimWearLift::IniFile(6));
         m_lift.labels.removeLast();
         m_lift.InstallOn(m_cloud);
       },
       "The floor count in the cloud settings does not match!"},
      {[] { QFile::remove(OstrelSettingsPath(7)); }, "Missing server credentials!"},
  };
  for (const Case& c : cases) {
    c.arrange();
    m_tab->GenerateButton()->click();
    ASSERT_TRUE(WaitForEnd()) << c.text.toStdString();
    // The end of the run must not wipe the failure text, although it resets the button.
    EXPECT_EQ(m_tab->StatusText(), c.text);
    EXPECT_EQ(m_tab->Progress(), 0);
    EXPECT_EQ(m_prints, 0);
    // The next press starts a new run instead of stopping one that has ended.
    m_tab->GenerateButton()->click();
    EXPECT_EQ(m_tab->GenerateButton()->text(), "Stop");
    ASSERT_TRUE(WaitForEnd()) << c.text.toStdString();
    EXPECT_EQ(m_tab->StatusText(), c.text);
  }
}

// Credentials entered on the project page while the tab was behind it: when the tab shows
// again the stale "Missing server credentials!" goes; without them it stays.
TEST_F(QVReportDlgTest, MissingCredentialsGoWhenTheTabShowsAgainWithThem) {
  QFile::remove(OstrelSettingsPath(7));
  m_tab->GenerateButton()->click();
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(m_tab->StatusText(), "Missing server credentials!");
  // Showing the tab again without credentials must not clear the message.
  m_tab->hide();
  m_tab->show();
  EXPECT_EQ(m_tab->StatusText(), "Missing server credentials!");

  m_tab->hide();
  WriteServerCredentials();
  m_tab->show();
  EXPECT_EQ(m_tab->StatusText(), "");
  m_tab->GenerateButton()->click();
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_prints, 1);
}

// The request's own time-out is minutes long; the close does not wait for it.
TEST_F(QVReportDlgTest, ClosingDuringAHangingRequestEndsWithoutWaitingForTheRequestsTimeOut) {
  m_cloud.AddFault({SimCloudFault::Silence, "/series/", 0, -1});
  m_tab->GenerateButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !RequestsTo("/series/").isEmpty(); }, testsupport::kHangTimeoutMs));
  QElapsedTimer timer;
  timer.start();
  m_tab->OnTabClose(3, 4);
  EXPECT_LT(timer.elapsed(), testsupport::kHangTimeoutMs / 2);
  // Keeps the check above meaningful: the request's own time-out is longer than the allowed time,
  // so a close that waited for it would fail.
  EXPECT_LT(testsupport::kHangTimeoutMs / 2, CloudReadTimeoutMs());
  // Both flags are already in their ended state when OnTabClose returns, without running the event
  // loop here.
  EXPECT_TRUE(m_tab->m_bIdle);
  EXPECT_FALSE(m_tab->m_bRunning);
}
}  // namespace
