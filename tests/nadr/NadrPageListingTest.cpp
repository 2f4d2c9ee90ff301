// The inspection-system page lists the projects of the simulated test-control unit: the
// temporary project folders, the rows with their summaries, the progress, the names it
// refuses and the start of the sync phase.
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "NadrPageFixture.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/SensorRegistry.h"
#include "platform/WindowMessages.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"
#include "support/MessageRecorder.h"

namespace {
using namespace nadrtest;
using Listing = NadrPage;

constexpr unsigned kDOVProgress = WM_DOV_PROGRESS;
constexpr unsigned kDOVProjectData = WM_DOV_PROJECT_DATA;
constexpr unsigned kDOVConnectNext = WM_DOV_CONNECT_NEXT;

// The scenario's files on the three simulated units, but for the paths in `leaveOut`.
void Put(const CSimNadrScenario& scenario, CSimFileSystem& control, CSimFileSystem& sensor, CSimFileSystem& load,
         const QStringList& leaveOut = {}) {
  CSimFileSystem files[3];
  QString error;
  ASSERT_TRUE(scenario.Fill(files[0], files[1], files[2], &error)) << error.toStdString();
  CSimFileSystem* targets[] = {&control, &sensor, &load};
  for (int unit = 0; unit < 3; ++unit) {
    for (const auto& [path, bytes] : files[unit].Files())
      if (!leaveOut.contains(path)) targets[unit]->AddFile(path, bytes);
  }
}

// The messages up to the listing's last one (the sync and matching steps follow it).
std::vector<testsupport::RECORDEDMESSAGE> UpToConnectNext(const std::vector<testsupport::RECORDEDMESSAGE>& all) {
  std::vector<testsupport::RECORDEDMESSAGE> head(all.begin(), all.end());
  while (!head.empty() && head.back().message != kDOVConnectNext) head.pop_back();
  return head;
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

class ListingPage : public Listing {
protected:
  void Put(const CSimNadrScenario& scenario, const QStringList& leaveOut = {}) {
    ::Put(scenario, m_dov.Files(), m_kl2.Files(), m_tav.Files(), leaveOut);
  }
  QString Temp(const QString& relative = {}) const { return g_strNADRFolder + "/Temp/" + relative; }
  // The list row of the record of project `d`; -1 when it has none.
  int RowOf(const QString& d) const {
    const auto& rows = m_page->Rows();
    for (int row = 0; row < m_page->List()->GetItemCount(); ++row) {
      const std::intptr_t index = m_page->List()->GetItemData(row);
      if (index >= 0 && index < std::intptr_t(rows.size()) && rows[size_t(index)].strFolder == d) return row;
    }
    return -1;
  }
  const NADRMEASLISTITEM* Record(const QString& d) const {
    for (const NADRMEASLISTITEM& record : m_page->Rows())
      if (record.strFolder == d) return &record;
    return nullptr;
  }
};

TEST_F(ListingPage, RowsShowEachProjectsTestsAndWhatItNeeds) {
  CSimNadrScenario scenario;
  SIMSCENARIOPROJECT& both = scenario.AddProject("P1");
  both.tests = {{4, 1.0, 1.0}, {64, 2.5, 1.0}, {4, 4.0, 1.0}};
  both.tieWeighing = true;
  SIMSCENARIOPROJECT& traction = scenario.AddProject("P2");
  traction.tests = {{8, 1.0, 1.0}};
  traction.weighings = false;
  scenario.AddProject("P3").projectName = "EMPTY";
  // P3's sync table is missing on the test-control unit; a plain file lies beside the projects.
  Put(scenario, {"PR/P3/SYNCTABL.TML"});
  m_dov.Files().AddFile("PR/NOTE.TML", "not a project");
  MakePage();
  // Earlier tests of this program may have entered the same sensors already.
  g_arrSensors.RemoveAll();
  const size_t sensorsBefore = g_arrSensors.Snapshot().size();
  Connect(NADRUNIT_DOV);

  const QString safeties = UiTextOfId(395), traction8 = UiTextOfId(396);
  // The sync percent: 33 for the copied sync table, 33 for each unit the project does not
  // need (column 4 shows only the first).
  struct CASE {
    const char* d;
    QString weighing, sync, measurement, tests;
    bool load, sensor;
    int syncPercent;
  } cases[] = {
      {"P1", "0 %", "33 %", "0 %", QString("2x %1, 1x UIM").arg(safeties), true, true, 33},
      {"P2", "-", "33 %", "0 %", QString("1x %1").arg(traction8), true, false, 66},
      {"P3", "0 %", "0 %", "-", "", false, false, 66},
  };
  ASSERT_EQ(m_page->Rows().size(), 3u);
  ASSERT_EQ(m_page->List()->GetItemCount(), 3);
  for (const CASE& c : cases) {
    const int row = RowOf(c.d);
    ASSERT_GE(row, 0) << c.d;
    CListCtrl_Category_Groups* list = m_page->List();
    EXPECT_EQ(list->GetItemText(row, 3), c.weighing) << c.d;
    EXPECT_EQ(list->GetItemText(row, 4), c.sync) << c.d;
    EXPECT_EQ(list->GetItemText(row, 5), c.measurement) << c.d;
    EXPECT_EQ(list->GetItemText(row, 6), c.tests) << c.d;
    EXPECT_EQ(list->GetItemText(row, 7), "") << c.d;
    EXPECT_EQ(Record(c.d)->bNeedsLoadDevice, c.load) << c.d;
    EXPECT_EQ(Record(c.d)->bNeedsSensorUnit, c.sensor) << c.d;
    EXPECT_EQ(Record(c.d)->nSyncPercent, c.syncPercent) << c.d;
  }
  EXPECT_EQ(m_page->List()->GetItemText(RowOf("P1"), 1), "SIM LIFT");
  EXPECT_EQ(m_page->List()->GetItemText(RowOf("P1"), 2), "L 4711");
  EXPECT_FALSE(m_page->List()->GetItemText(RowOf("P1"), 0).isEmpty());
  EXPECT_TRUE(Record("P1")->bHasWeighings && Record("P1")->bHasThirdWeighing);
  EXPECT_FALSE(Record("P2")->bHasWeighings);

  // The temporary folders: one per project with its test folders and the two copies.
  EXPECT_EQ(Entries(Temp()), QStringList({"P1", "P2", "P3"}));
  EXPECT_EQ(Entries(Temp("P1")), QStringList({"DOV", "EKARBE", "ENIGNE", "NOITCART", "REFFUB", "SEITEFAS"}));
  EXPECT_EQ(Entries(Temp("P1/DOV")), QStringList({"P1.SNC", "PROJDATA.TML"}));
  EXPECT_EQ(Entries(Temp("P3/DOV")), QStringList({"PROJDATA.TML"}));
  EXPECT_EQ(m_dov.Files().BytesRead("PR/P1/P1.TML"), quint64(QFile(Temp("P1/DOV/PROJDATA.TML")).size()));
  // The test-control unit named in the project files joined the sensor registry.
  EXPECT_GT(g_arrSensors.Snapshot().size(), sensorsBefore);

  // Neither the sensor unit nor the load device is connected: both bars wait as red
  // marquees, and both sync steps wait for their units.
  for (int bar : {CNadrDOVDlg::IDC_KL2_PROGRESS, CNadrDOVDlg::IDC_TAV_PROGRESS}) {
    EXPECT_EQ(m_page->Progress(bar)->maximum(), 0) << bar;
    EXPECT_EQ(m_page->Progress(bar)->palette().color(QPalette::Highlight), QColor(255, 0, 0)) << bar;
  }
  EXPECT_FALSE(m_page->IsSyncDone(NADRUNIT_KL2) || m_page->IsSyncDone(NADRUNIT_TAV));
}

TEST_F(ListingPage, OnlyTheUnitsTheProjectsNeedAreWaitedFor) {
  // No tests, but weighing files to fetch from the load device.
  CSimNadrScenario scenario;
  scenario.AddProject("P1");
  Put(scenario);
  MakePage();
  Connect(NADRUNIT_DOV);
  EXPECT_EQ(m_page->Progress(CNadrDOVDlg::IDC_TAV_PROGRESS)->maximum(), 0);
  EXPECT_EQ(m_page->Progress(CNadrDOVDlg::IDC_KL2_PROGRESS)->maximum(), 100);
}

TEST_F(ListingPage, NamesThatWouldLeaveTheTemporaryFolderAreRefusedAndNamed) {
  CSimNadrScenario scenario;
  scenario.AddProject("P1").tests = {{2, 1.0, 1.0}};
  Put(scenario);
  m_dov.Files().AddListedName("PR", "<..>");
  m_dov.Files().AddListedName("PR", "<a/b>");
  MakePage();
  Connect(NADRUNIT_DOV);

  EXPECT_EQ(m_page->StatusText(), QString(UiTextOfId(804)).replace("%s", ".., a/b"));
  ASSERT_EQ(m_page->Rows().size(), 1u);
  EXPECT_EQ(m_page->Rows().front().strFolder, "P1");
  EXPECT_EQ(Entries(m_dir.path()), QStringList({"NADR"}));
  EXPECT_EQ(Entries(g_strNADRFolder), QStringList({"Temp"}));
  EXPECT_EQ(Entries(Temp()), QStringList({"P1"}));
}

TEST_F(ListingPage, ProgressCountsEveryProjectAsTwoThousandBytes) {
  for (const char* d : {"A", "B", "C"}) {
    m_dov.Files().AddFile(QString("PR/%1/%1.TML").arg(d), QByteArray(1500, 'x'));
    m_dov.Files().AddFile(QString("PR/%1/SYNCTABL.TML").arg(d), QByteArray(500, 'y'));
  }
  MakePage();
  testsupport::CMessageRecorder recorder(m_page.get());
  Connect(NADRUNIT_DOV);

  // The bar as each project is announced, and the end.
  std::vector<LPARAM> announced;
  LPARAM bar = -1;
  for (const testsupport::RECORDEDMESSAGE& m : recorder.Messages()) {
    if (m.message == kDOVProgress) bar = m.lParam;
    if (m.message == kDOVProjectData) announced.push_back(bar);
  }
  EXPECT_EQ(announced, std::vector<LPARAM>({33, 66, 100}));
  const auto all = UpToConnectNext(recorder.Messages());
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all.back(), (testsupport::RECORDEDMESSAGE{kDOVConnectNext, 0, 0}));
  EXPECT_EQ(all[all.size() - 2], (testsupport::RECORDEDMESSAGE{kDOVProgress, 0, 100}));
  // The copies are no project files: the records stay, without rows.
  EXPECT_EQ(m_page->Rows().size(), 3u);
  EXPECT_EQ(m_page->List()->GetItemCount(), 0);
}

TEST_F(ListingPage, UnlistableProjectsFolderStillEndsTheListing) {
  m_dov.Files().AddFolder("PR");
  m_dov.Files().SetUnlistable("PR");
  MakePage();
  testsupport::CMessageRecorder recorder(m_page.get());
  Connect(NADRUNIT_DOV);
  const auto all = UpToConnectNext(recorder.Messages());
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], (testsupport::RECORDEDMESSAGE{kDOVProgress, 0, 100}));
  EXPECT_EQ(all.back(), (testsupport::RECORDEDMESSAGE{kDOVConnectNext, 0, 0}));
  EXPECT_TRUE(m_page->Rows().empty());
  EXPECT_TRUE(m_page->IsSyncDone(NADRUNIT_KL2) && m_page->IsSyncDone(NADRUNIT_TAV));
  EXPECT_EQ(m_page->Progress(CNadrDOVDlg::IDC_KL2_PROGRESS)->maximum(), 100);
}

TEST_F(ListingPage, ProjectThatCannotBeEnteredIsAnnouncedWithoutRow) {
  CSimNadrScenario scenario;
  scenario.AddProject("P1").tests = {{2, 1.0, 1.0}};
  scenario.AddProject("P2").tests = {{2, 1.0, 1.0}};
  Put(scenario);
  m_dov.Files().SetUnlistable("PR/P2");
  // A file of P2's project-file name lying in "PR" belongs to no project and is not taken.
  m_dov.Files().AddFile("PR/P2.TML", *m_dov.Files().File("PR/P2/P2.TML"));
  MakePage();
  Connect(NADRUNIT_DOV);
  ASSERT_EQ(m_page->Rows().size(), 2u);
  EXPECT_EQ(m_page->Rows()[1].strFolder, "P2");
  EXPECT_EQ(m_page->List()->GetItemCount(), 1);
  EXPECT_EQ(RowOf("P2"), -1);
  EXPECT_TRUE(QDir(Temp("P2/SEITEFAS")).exists());
  EXPECT_TRUE(Entries(Temp("P2/DOV")).isEmpty());
}

TEST_F(ListingPage, ReconnectingRebuildsTheRowsAndTheTemporaryTrees) {
  CSimNadrScenario scenario;
  scenario.AddProject("P1").tests = {{4, 1.0, 1.0}};
  Put(scenario);
  MakePage();
  Connect(NADRUNIT_DOV);
  ASSERT_EQ(m_page->Rows().size(), 1u);

  // What an earlier read left must not pass for this one's files; a link in the tree goes
  // without what it points to.
  QTemporaryDir outside;
  QFile kept(outside.filePath("kept.TML"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  for (const char* stale : {"P1/SEITEFAS/ACCEL000.TML", "P1/ACC/KL2/P1.SNC", "P1/OLD.TXT"}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Temp(stale)).path()));
    QFile file(Temp(stale));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(outside.path(), Temp("P1/EKARBE/link")));

  m_page->Button(CNadrDOVDlg::IDC_DOV_CONNECT)->click();  // disconnects
  QCoreApplication::sendPostedEvents();
  Connect(NADRUNIT_DOV);

  EXPECT_EQ(m_page->Rows().size(), 1u);
  EXPECT_EQ(m_page->List()->GetItemCount(), 1);
  EXPECT_EQ(Entries(Temp("P1")), QStringList({"DOV", "EKARBE", "ENIGNE", "NOITCART", "REFFUB", "SEITEFAS"}));
  EXPECT_TRUE(Entries(Temp("P1/SEITEFAS")).isEmpty());
  EXPECT_TRUE(Entries(Temp("P1/EKARBE")).isEmpty());
  EXPECT_EQ(Entries(Temp("P1/DOV")), QStringList({"P1.SNC", "PROJDATA.TML"}));
  EXPECT_TRUE(QFile::exists(outside.filePath("kept.TML")));
  // The unit got no folder "PR" inside its projects folder on the second connect.
  EXPECT_FALSE(m_dov.Files().Exists("PR/PR"));
}

}  // namespace
