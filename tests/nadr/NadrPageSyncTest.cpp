// The page's sync steps and matching against the three simulated units: the copies, the
// rows' columns, the weighing sensors and the matched project files.
#include <QFile>


#include "NadrPageFixture.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "platform/WindowMessages.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"
#include "tml/CTMLFileDOV.h"

namespace {
using namespace nadrtest;

class SyncPage : public NadrScenarioPage {};

TEST_F(SyncPage, BothStepsCopyTheirFilesAndTheMatchingFillsTheTests) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  CSimNadrScenario scenario;
  // One load sample per counter tick at the 1000 samples/s of the load device's files, so
  // that the downloads that follow have nothing to say about P1.
  scenario.Clock(SIMUNIT_LOAD).rate = 1000;
  SIMSCENARIOPROJECT& both = scenario.AddProject("P1");
  both.tests = {{4, 3.0, 1.0}, {64, 5.5, 1.0}};
  both.tieWeighing = true;
  SIMSCENARIOPROJECT& weighingsOnly = scenario.AddProject("P2");
  weighingsOnly.tests = {{2, 3.0, 1.0}};
  SIMSCENARIOPROJECT& noSensorTable = scenario.AddProject("P3");
  noSensorTable.tests = {{16, 3.0, 1.0}, {32, 5.0, 1.0}};
  noSensorTable.weighings = false;
  CSimFileSystem files[3];
  QString error;
  ASSERT_TRUE(scenario.Fill(files[0], files[1], files[2], &error)) << error.toStdString();
  CSimFileSystem* units[] = {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()};
  for (int unit = 0; unit < 3; ++unit)
    for (const auto& [path, bytes] : files[unit].Files())
      if (unit != 1 || path != "PR/P3/SYNCTABL.TML") units[unit]->AddFile(path, bytes);
  g_arrSensors.RemoveAll();
  MakePage();
  Connect(NADRUNIT_KL2);
  Connect(NADRUNIT_TAV);
  Connect(NADRUNIT_DOV);
  ASSERT_TRUE(WaitUntil([&] { return m_page->IsSyncDone(NADRUNIT_KL2) && m_page->IsSyncDone(NADRUNIT_TAV); }));
  ASSERT_TRUE(WaitIdle(NADRUNIT_KL2) && WaitIdle(NADRUNIT_TAV));

  const QString temp = g_strNADRFolder + "/Temp/";
  EXPECT_TRUE(QFile::exists(temp + "P1/ACC/KL2/P1.SNC"));
  EXPECT_TRUE(QFile::exists(temp + "P1/Load/MEAS/P1.SNC"));
  EXPECT_TRUE(QFile::exists(temp + "P1/Load/MEAS/tieweigh.tml"));
  // Weighings only: the files, but no sync table of the load device.
  EXPECT_TRUE(QFile::exists(temp + "P2/Load/MEAS/carweigh.tml"));
  EXPECT_FALSE(QFile::exists(temp + "P2/Load/MEAS/P2.SNC"));
  EXPECT_FALSE(QFile::exists(temp + "P3/ACC/KL2/P3.SNC"));
  EXPECT_GT(g_arrSensors.Snapshot().size(), 0u);

  // Both steps' shares reached the rows (P1: 33 + 33 + 33 = 100).
  EXPECT_EQ(Record("P1").nSyncPercent, 100);
  EXPECT_EQ(Cell("P1", 4), "100 %");
  EXPECT_EQ(Cell("P1", 3), "100 %");
  // P2 needs no load device: the listing counted that share, and its weighings add one more;
  // the column shows no more than 100.
  EXPECT_EQ(Cell("P2", 4), "100 %");
  EXPECT_EQ(Cell("P1", 7), "");
  // P3: no sensor table, so every test of it is unmappable on the sensor unit.
  EXPECT_EQ(Cell("P3", 7), UiTextOfId(659) + " " + UiTextOfId(656) + " " + UiTextOfId(656));
  EXPECT_EQ(Record("P3").aTests[0].window[NADRMARK_SENSOR], NADRWINDOW_NO_MAPPING);

  const NADRMEASLISTITEM& p1 = Record("P1");
  ASSERT_EQ(p1.nTestCount, 2);
  EXPECT_EQ(p1.aTests[0].window[NADRMARK_SENSOR], NADRWINDOW_MAPPED);
  EXPECT_EQ(p1.aTests[0].window[NADRMARK_LOAD], NADRWINDOW_MAPPED);
  EXPECT_NEAR(p1.aTests[1].end[NADRMARK_SENSOR] / 6.0, scenario.TrueWindow("P1", 1).to[SIMUNIT_SENSOR], 1.0);
  CTMLFileDOV project;
  ASSERT_TRUE(project.Load(temp + "P1/DOV/PROJDATA.TML", kTMLAllRecords));
  EXPECT_EQ(project.m_TimeOffset.Get(), 1);
}

// The bar shows each table's share of the whole: two tables of 1,000 bytes read 50 and 50.
TEST_F(SyncPage, TheSensorUnitBarShowsEachTablesShare) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  CSimNadrScenario scenario;
  scenario.AddProject("P1").tests = {{2, 3.0, 1.0}};
  scenario.AddProject("P2").tests = {{16, 3.0, 1.0}};
  const QByteArray table(1000, 'x');
  FillUnits(scenario, {{"PR/P1/SYNCTABL.TML", table}, {"PR/P2/SYNCTABL.TML", table}});
  ConnectAll();
  // The sync step's messages, up to its end (the download follows with its own).
  std::vector<LPARAM> bar;
  for (const testsupport::RECORDEDMESSAGE& m : m_recorder->Messages()) {
    if (m.message == WM_DOV_TESTS_DONE && m.lParam == 1) break;
    if (m.message == WM_VR3_PROGRESS) bar.push_back(m.lParam);
  }
  EXPECT_EQ(bar, (std::vector<LPARAM>{0, 50, 50, 100}));
  QFile copy(g_strNADRFolder + "/Temp/P2/ACC/KL2/P2.SNC");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), table);
}

// Only traction tests (load data only): the sensor unit's step never starts, yet counts as
// done, and the unit keeps its files.
TEST_F(SyncPage, NoRowNeedsTheSensorUnitSoItsStepDoesNotStart) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  CSimNadrScenario scenario;
  scenario.AddProject("P1").tests = {{8, 3.0, 1.0}, {8, 6.0, 1.0}};
  FillUnits(scenario);
  ConnectAll();
  EXPECT_TRUE(m_page->IsSyncDone(NADRUNIT_KL2));
  EXPECT_TRUE(Recorded(WM_VR3_PROGRESS).empty());
  EXPECT_TRUE(Recorded(WM_KL2_ENABLE_CONTROLS).empty());
  EXPECT_FALSE(QFile::exists(g_strNADRFolder + "/Temp/P1/ACC/KL2/P1.SNC"));
  EXPECT_TRUE(QFile::exists(g_strNADRFolder + "/Temp/P1/Load/MEAS/P1.SNC"));
  EXPECT_EQ(Record("P1").nSyncPercent, 100);
}

}  // namespace
