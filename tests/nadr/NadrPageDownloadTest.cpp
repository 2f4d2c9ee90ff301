// The page's downloads against the three simulated units: the recordings cut into test
// files, each file reloaded with the scenario's samples of its window, failures named in
// the row, and the page given back when both downloads are done.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "NadrPageFixture.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "nadr/units/NadrProjectRow.h"
#include "platform/WindowMessages.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"
#include "support/TimeZoneScope.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {
using namespace nadrtest;

constexpr int kCutSampleRecordStart = CSimNadrScenario::kAccelHeaderSize + 17;

class DownloadPage : public NadrScenarioPage {
protected:
  void Fill(const CSimNadrScenario& scenario) {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    FillUnits(scenario);
  }
  // Connects all three units and waits until both downloads are done.
  void ConnectAndDownload() {
    ConnectAll();
    ASSERT_TRUE(WaitUntil([&] { return m_page->IsDownloadDone(NADRUNIT_KL2) && m_page->IsDownloadDone(NADRUNIT_TAV); }));
    ASSERT_TRUE(WaitIdle(NADRUNIT_KL2) && WaitIdle(NADRUNIT_TAV));
  }
  QString Temp(const QString& relative) const { return g_strNADRFolder + "/Temp/" + relative; }
  bool PageIsIdle() const {
    return m_page->List()->isEnabled() && m_page->Button(CNadrDOVDlg::IDC_READ_ALL_USB)->isEnabled() &&
           m_page->Button(CNadrDOVDlg::IDC_READ_INDIVIDUALLY)->isEnabled() &&
           m_page->Button(CNadrDOVDlg::IDC_READ_ALL_BLUETOOTH)->isEnabled();
  }
  // Recordings started a second before the zone's clocks spring forward, the units' clocks not
  // set forward: a test whose window starts a second and a half in is dated with the units'
  // reading at the window's start (whole seconds), inside the skipped hour, in both its files.
  void ExpectATestDatedInTheSkippedHour(const COleDateTime& recordingStart, const QDate& day, const QTime& testStart) {
    CSimNadrScenario scenario;
    scenario.SetRecordingStart(recordingStart);
    scenario.AddProject("P1").tests = {{4, 3.5, 1.5}};
    Fill(scenario);
    ConnectAndDownload();
    CTMLFileVR3 accel;
    ASSERT_TRUE(accel.Load(Temp("P1/SEITEFAS/ACCEL000.TML"), kTMLAllRecords));
    CTMLFileTAVContinousData load;
    ASSERT_TRUE(load.Load(Temp("P1/SEITEFAS/LOAD0000.TML"), kTMLAllRecords));
    for (const COleDateTime& dated : {accel.m_DateTime.GetDateTime(), load.m_DateTime.GetDateTime()}) {
      EXPECT_EQ(QDate(dated.GetYear(), dated.GetMonth(), dated.GetDay()), day);
      EXPECT_EQ(QTime(dated.GetHour(), dated.GetMinute(), dated.GetSecond()), testStart);
      EXPECT_EQ(dated.ToQDateTime().time(), testStart);  // as the tree and the reports show it
    }
  }
};

std::uint16_t CutU16(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

TEST_F(DownloadPage, RecordingsAreCutIntoTestFilesAndAFailedTestKeepsTheRowNotReady) {
  CSimNadrScenario scenario;
  scenario.Clock(SIMUNIT_SENSOR) = SIMUNITCLOCK{1000, 200000.0, 150.0, {3}};
  scenario.Clock(SIMUNIT_LOAD) = SIMUNITCLOCK{1000, 12700.0, -150.0, {2}};
  scenario.AddProject("P1").tests = {{4, 3.5, 1.5}, {2, 8.5, 1.5}, {64, 13.5, 1.5}};
  scenario.AddProject("P2").tests = {{8, 4.0, 1.5}};
  Fill(scenario);
  // A broken record in the middle of P1's second test: the unit's reader refuses that window.
  QByteArray accel = *m_kl2.Files().File("PR/P1/ACC_DATA.TML");
  const std::uint32_t firstTick = scenario.Clock(SIMUNIT_SENSOR).CounterAt(0.0);
  const SIMTESTWINDOW broken = scenario.TrueWindow("P1", 1);
  accel[kCutSampleRecordStart + qsizetype((broken.from[SIMUNIT_SENSOR] + broken.to[SIMUNIT_SENSOR]) / 2 - firstTick) * 24 + 23] = 0;
  m_kl2.Files().AddFile("PR/P1/ACC_DATA.TML", accel);
  ConnectAndDownload();

  // Code 4: an acceleration and a load file of the same number; the failed test's number
  // is used up, the next test takes the next one; the traction test's row has no
  // acceleration file at all.
  EXPECT_TRUE(QFile::exists(Temp("P1/SEITEFAS/ACCEL000.TML")));
  EXPECT_TRUE(QFile::exists(Temp("P1/SEITEFAS/LOAD0000.TML")));
  EXPECT_FALSE(QFile::exists(Temp("P1/EKARBE/ACCEL000.TML")));
  EXPECT_TRUE(QFile::exists(Temp("P1/EKARBE/ACCEL001.TML")));
  EXPECT_TRUE(QFile::exists(Temp("P2/NOITCART/LOAD0000.TML")));
  QDirIterator accelFiles(Temp("P2"), {"ACCEL*"}, QDir::Files, QDirIterator::Subdirectories);
  EXPECT_FALSE(accelFiles.hasNext());

  // The acceleration file: the scenario's fast samples of the window, the test's length, the
  // window's start as its date.
  const SINGLENADRTESTITEM& safeties = Record("P1").aTests[0];
  CTMLFileVR3 file;
  ASSERT_TRUE(file.Load(Temp("P1/SEITEFAS/ACCEL000.TML"), kTMLAllRecords));
  EXPECT_EQ(file.m_Measurement.GetSampleCount(0), std::lround(safeties.duration * 1000.0));
  const qsizetype firstRecord = safeties.start[NADRMARK_SENSOR] / 6 - firstTick;
  for (int i = 0; i < 60; ++i) {
    const std::uint16_t raw = CutU16(accel, kCutSampleRecordStart + (firstRecord + i / 6) * 24 + 11 + (i % 6) * 2);
    ASSERT_EQ(file.m_Measurement.GetValue(static_cast<std::uint32_t>(i), 3), raw) << i;
  }
  EXPECT_EQ(file.m_DateTime.GetDateTime().ToQDateTime(), QDateTime(QDate(2026, 11, 3), QTime(9, 0, 1)));

  // The load file: the scenario's load samples of the window, the test's length.
  const QByteArray loadData = *m_tav.Files().File("PR/P1/LOADDATA.TML");
  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(Temp("P1/SEITEFAS/LOAD0000.TML"), kTMLAllRecords));
  const double rate = load.m_Measurement.m_dRate;
  EXPECT_EQ(load.m_Measurement.GetSampleCount(), static_cast<unsigned>(std::lround(safeties.duration * rate)));
  const qsizetype loadFirst = safeties.start[NADRMARK_LOAD] - scenario.Clock(SIMUNIT_LOAD).CounterAt(0.0);
  for (unsigned i = 0; i < 20; ++i) {
    const auto raw = static_cast<std::int16_t>(CutU16(loadData, CSimNadrScenario::kLoadHeaderSize + 17 + (loadFirst + i) * 7 + 4));
    ASSERT_EQ(load.m_Measurement.GetValue(i, 0), raw) << i;
  }

  // The failed test is named and keeps its row from being ready; the other row is complete.
  EXPECT_TRUE(Cell("P1", 7).contains("EKARBE/ACCEL000.TML could not be read from the unit.")) << Cell("P1", 7).toStdString();
  EXPECT_NE(Cell("P1", 5), "100 %");
  EXPECT_FALSE(Record("P1").aTests[1].written[NADRMARK_SENSOR]);
  EXPECT_TRUE(Record("P1").aTests[2].written[NADRMARK_SENSOR]);
  EXPECT_FALSE(NadrRowReady(Record("P1")));
  EXPECT_EQ(Cell("P2", 5), "100 %");
  EXPECT_TRUE(NadrRowReady(Record("P2")));
  EXPECT_TRUE(PageIsIdle());
}

// Berlin's clocks spring from 02:00 to 03:00 on 29 March 2026.
TEST_F(DownloadPage, ATestStartingInBerlinsSkippedHourIsDatedWithTheUnitsReading) {
  const TimeZoneScope zone("Europe/Berlin");
  ExpectATestDatedInTheSkippedHour(COleDateTime(2026, 3, 29, 1, 59, 59), QDate(2026, 3, 29), QTime(2, 0));
}

// Santiago's clocks spring from midnight to 01:00 on 6 September 2026.
TEST_F(DownloadPage, ATestStartingInSantiagosSkippedHourIsDatedWithTheUnitsReading) {
  const TimeZoneScope zone("America/Santiago");
  ExpectATestDatedInTheSkippedHour(COleDateTime(2026, 9, 5, 23, 59, 59), QDate(2026, 9, 6), QTime(0, 0));
}

TEST_F(DownloadPage, NoRowNeedsEitherUnitSoThePageIsBackAtOnce) {
  CSimNadrScenario scenario;
  scenario.AddProject("P1").weighings = false;
  Fill(scenario);
  ConnectAndDownload();
  for (unsigned message : {WM_KL2_ENABLE_CONTROLS, WM_TAV_ENABLE_CONTROLS, WM_DOV_ROW_UPDATE3})
    for (const testsupport::RECORDEDMESSAGE& m : m_recorder->Messages()) EXPECT_NE(m.message, message);
  EXPECT_TRUE(PageIsIdle());
}

// Only the windows are read: the header once per project, then per test the sample record's
// opening with the first record (the unit's reader numbers the records from it) and the
// window's records. Records numbered from 1000 and a window from tick 1500: from the 501st.
TEST_F(DownloadPage, OnlyTheHeaderAndTheWindowsAreRead) {
  CSimNadrScenario scenario;
  scenario.Clock(SIMUNIT_SENSOR) = SIMUNITCLOCK{1000, 1000.0, 0.0, {}};
  scenario.SetFirstAccelTick(1000);
  scenario.AddProject("P1").tests = {{2, 2.5, 1.0}, {16, 6.0, 1.5}};
  Fill(scenario);
  ConnectAndDownload();

  const NADRMEASLISTITEM& p1 = Record("P1");
  ASSERT_EQ(p1.nTestCount, 2);
  ASSERT_EQ(p1.aTests[0].start[NADRMARK_SENSOR] / 6, 1500);
  const QString recording = "PR/P1/ACC_DATA.TML";
  const int opening = 17 + 24;
  std::uint64_t expected = CSimNadrScenario::kAccelHeaderSize + opening;
  for (int t = 0; t < 2; ++t) {
    const SINGLENADRTESTITEM& test = p1.aTests[static_cast<std::size_t>(t)];
    expected += opening + std::uint64_t(test.end[NADRMARK_SENSOR] / 6 - test.start[NADRMARK_SENSOR] / 6) * 24;
  }
  EXPECT_EQ(m_kl2.Files().BytesRead(recording), expected);
  const QString windowRead = QStringLiteral("R %1 %2 ").arg(recording).arg(kCutSampleRecordStart + 500 * 24);
  const QStringList reads = m_kl2.Files().Reads();
  EXPECT_TRUE(std::any_of(reads.begin(), reads.end(), [&](const QString& r) { return r.startsWith(windowRead); }))
      << reads.join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(Temp("P1/EKARBE/ACCEL000.TML")));
  EXPECT_TRUE(QFile::exists(Temp("P1/REFFUB/ACCEL000.TML")));
  EXPECT_TRUE(NadrRowReady(p1));
}

// Firmware 3.2 writes 29-byte records of twelve channels.
TEST_F(DownloadPage, TwelveChannelRecordsAreCutToo) {
  CSimNadrScenario scenario;
  scenario.Clock(SIMUNIT_LOAD) = SIMUNITCLOCK{1000, 12700.0, -100.0, {}};
  scenario.SetLoadFirmware(3.2f);
  m_tav.SetVersion(3, 2, 0);
  scenario.AddProject("P1").tests = {{8, 3.0, 2.0}};
  Fill(scenario);
  ConnectAndDownload();

  const SINGLENADRTESTITEM& traction = Record("P1").aTests[0];
  EXPECT_TRUE(Cell("P1", 7).isEmpty()) << Cell("P1", 7).toStdString();
  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(Temp("P1/NOITCART/LOAD0000.TML"), kTMLAllRecords));
  EXPECT_EQ(load.m_Measurement.GetLayout(), CTMLTAVItemContinousData::Layout::A);
  EXPECT_EQ(load.m_Measurement.GetSampleCount(), static_cast<unsigned>(std::lround(traction.duration * 1000.0)));
  const QByteArray loadData = *m_tav.Files().File("PR/P1/LOADDATA.TML");
  const qsizetype first = traction.start[NADRMARK_LOAD] - scenario.Clock(SIMUNIT_LOAD).CounterAt(0.0);
  for (unsigned i = 0; i < 20; ++i) {
    const auto raw = static_cast<std::int16_t>(CutU16(loadData, CSimNadrScenario::kLoadHeaderSize + 17 + (first + i) * 29 + 4));
    ASSERT_EQ(load.m_Measurement.GetValue(i, 0), raw) << i;
  }
  EXPECT_EQ(Cell("P1", 5), "100 %");
}

// Firmware below 3.08 answers only a read of the whole rest of a file: each recording is
// handed over once, whole, and every test's window is cut from that copy.
TEST_F(DownloadPage, OldLoadFirmwareHandsTheRecordingOverOnceAndEveryWindowIsCut) {
  CSimNadrScenario scenario;
  scenario.Clock(SIMUNIT_LOAD) = SIMUNITCLOCK{1000, 12700.0, -100.0, {}};
  scenario.SetLoadFirmware(3.05f);
  m_tav.SetVersion(3, 0, 5);
  scenario.AddProject("P1").tests = {{8, 3.0, 2.0}, {4, 7.0, 1.5}};
  Fill(scenario);
  ConnectAndDownload();

  EXPECT_TRUE(Cell("P1", 7).isEmpty()) << Cell("P1", 7).toStdString();
  const QString recording = "PR/P1/LOADDATA.TML";
  const QByteArray loadData = *m_tav.Files().File(recording);
  EXPECT_EQ(m_tav.Files().BytesRead(recording), static_cast<std::uint64_t>(loadData.size()));
  EXPECT_EQ(m_tav.CommandCount("DFr"), 0);
  const struct {
    int test;
    QString path;
  } cuts[] = {{0, Temp("P1/NOITCART/LOAD0000.TML")}, {1, Temp("P1/SEITEFAS/LOAD0000.TML")}};
  for (const auto& cut : cuts) {
    const SINGLENADRTESTITEM& test = Record("P1").aTests[static_cast<std::size_t>(cut.test)];
    EXPECT_TRUE(test.written[NADRMARK_LOAD]) << cut.test;
    CTMLFileTAVContinousData load;
    ASSERT_TRUE(load.Load(cut.path, kTMLAllRecords)) << cut.path.toStdString();
    // The window's records, one sample each.
    EXPECT_EQ(load.m_Measurement.GetSampleCount(), static_cast<unsigned>(test.end[NADRMARK_LOAD] - test.start[NADRMARK_LOAD]))
        << cut.test;
    const qsizetype first = test.start[NADRMARK_LOAD] - scenario.Clock(SIMUNIT_LOAD).CounterAt(0.0);
    for (unsigned i = 0; i < 20; ++i) {
      const auto raw = static_cast<std::int16_t>(CutU16(loadData, CSimNadrScenario::kLoadHeaderSize + 17 + (first + i) * 24 + 4));
      ASSERT_EQ(load.m_Measurement.GetValue(i, 0), raw) << cut.test << " " << i;
    }
  }
  EXPECT_TRUE(NadrRowReady(Record("P1")));
  EXPECT_EQ(Cell("P1", 5), "100 %");
}

}  // namespace
