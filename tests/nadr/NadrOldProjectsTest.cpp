// The older inspection program's projects: which are listed and how, and how one project's
// values become a new project of the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "OldNadrProjectsFixture.h"
#include "core/UiTextsForTest.h"
#include "nadr/olddb/NadrOldDatabase.h"
#include "nadr/olddb/NadrOldProjects.h"

namespace {

// Checks how projects of the older inspection database are listed and how one of them is turned
// into the values of a new project. A test adds rows to the fixture's database, then calls
// ListOldProjects, or Read, which lays an old project over a fresh set of new-project values. What
// has no place in the new record, such as test ids, start and end values and the graph folder,
// comes back in OLDNADRPROJECT. Tables of cases reuse one database, so Clear must run between
// them. Two further tests cover the graph folder's path and the read-only opening.
class OldProjects : public ::testing::Test {
protected:
  // The expected test names are English, so the catalogue must be loaded first; a fatal failure
  // here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
  // A new project's values, then the old project read over them.
  PROJECTRECORD Read(int id, OLDNADRPROJECT& out, bool expected = true) {
    // Starting from the new project's values matters: whatever the old project doesn't supply
    // keeps its default, and several tests compare against exactly that.
    PROJECTRECORD record = NewImportedProjectValues();
    EXPECT_EQ(ReadOldProject(fixture.Database(), id, fixture.DataFolder(), record, out), expected);
    return record;
  }
  // Both tables are emptied because the next case adds its row under the same id and expects to
  // find just that one.
  void Clear() {
    ASSERT_TRUE(fixture.Exec("DELETE FROM Projekte"));
    ASSERT_TRUE(fixture.Exec("DELETE FROM ProjekteExt"));
  }
  COldNadrProjectsFixture fixture;
};

TEST_F(OldProjects, ListedAreTheProjectsNotDeletedWithAnExtensionRowOrderedByName) {
  OLDPROJECTROW r;
  // Project 4 is marked deleted and 5 has no extension row, so both drop out. The rest sort
  // without regard to case: Alpha (2), alpha (6), mittel (1), Zeta (3). A plain byte order would
  // give 2, 3, 6, 1 instead.
  for (const auto& [id, name, deleted, ext] : {std::tuple{1, "mittel", 0, true}, std::tuple{2, "Alpha", 0, true},
                                                std::tuple{3, "Zeta", 0, true}, std::tuple{4, "Beta", 1, true},
                                                std::tuple{5, "Gamma", 0, false}, std::tuple{6, "alpha", 0, true}}) {
    r.DataID = id;
    r.Name = QString::fromUtf8(name);
    r.deleted = deleted;
    r.ext = ext;
    ASSERT_TRUE(fixture.AddProject(r));
  }
  const auto rows = ListOldProjects(fixture.Database());
  ASSERT_TRUE(rows);
  std::vector<int> ids;
  for (const OLDNADRLISTROW& row : *rows) ids.push_back(row.DataID);
  EXPECT_EQ(ids, (std::vector<int>{2, 6, 1, 3}));
  EXPECT_EQ(rows->front().aFabriknummer, "F-100");
  EXPECT_EQ(rows->front().created, QDateTime(QDate(2007, 3, 12), QTime(10, 15)));

  ASSERT_TRUE(fixture.Exec("DROP TABLE Projekte"));
  // A failed query gives no result at all, which callers can tell apart from an empty list.
  EXPECT_FALSE(ListOldProjects(fixture.Database()));
}

TEST_F(OldProjects, TestsTextNamesEachRecordedTestInItsFixedOrder) {
  // An id above zero means the test was recorded; 0 and -1 don't count, and the id is no quantity,
  // so 5 still reads "1x". The text doesn't follow the array's order: the emergency brake, last in
  // the array, is named before the buffer.
  struct Case {
    std::array<int, 5> ids;  // fang, treib, trieb, puffer, ebrake
    const char* text;
  } cases[] = {
      {{5, 0, 7, 0, 2}, "1x Safeties, 1x Machine Brake, 1x Emergency Brake"},
      {{5, 0, 7, 3, 2}, "1x Safeties, 1x Machine Brake, 1x Emergency Brake, 1x Buffer"},
      {{1, 2, 0, 3, 0}, "1x Safeties, 1x Traction, 1x Buffer"},
      {{0, -1, 0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    OLDPROJECTROW r;
    r.ids = c.ids;
    ASSERT_TRUE(fixture.AddProject(r));
    const auto rows = ListOldProjects(fixture.Database());
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ(OldTestsText(rows->front().ids), QString::fromUtf8(c.text));
    Clear();
  }
}

TEST_F(OldProjects, SuspensionRatioIsReadFromBothEndsOfTheText) {
  // The number at the start gives SuspIn and the one at the end SuspOut, and the ratio is their
  // quotient: "4:01" gives 4 and 1, hence 4.0. "21" has no separator, so both ends read 21 and the
  // ratio is 1.0. With a zero SuspOut the ratio falls back to 1.0, though the record keeps the 0.
  struct Case {
    const char* ratio;
    int in, out;  // a part without a number keeps the new project's 1
    double suspension;
  } cases[] = {
      {"2:1", 2, 1, 2.0}, {"1 : 1", 1, 1, 1.0}, {"21", 21, 21, 1.0}, {"4:01", 4, 1, 4.0},
      {"", 1, 1, 1.0},    {"x:y", 1, 1, 1.0},   {"2 0", 2, 0, 1.0},  // no division by zero
  };
  for (const Case& c : cases) {
    OLDPROJECTROW r;
    r.ratio = QString::fromUtf8(c.ratio);
    ASSERT_TRUE(fixture.AddProject(r));
    OLDNADRPROJECT out;
    const PROJECTRECORD record = Read(1, out);
    EXPECT_EQ(record.SuspIn, c.in) << c.ratio;
    EXPECT_EQ(record.SuspOut, c.out) << c.ratio;
    EXPECT_DOUBLE_EQ(out.suspensionRatio, c.suspension) << c.ratio;
    Clear();
  }
}

TEST_F(OldProjects, RecordTakesTheOldValuesCompensationAndRopeSensor) {
  // A chain weight above zero wins: type 1 with a height of 1, and the tie-down's 300 is ignored.
  // Without it a tie-down weight gives type 2 and sets its three rope fields to 1. With neither,
  // the type is 0 and a chain weight of -1 is stored as 0. Of the sensor types tried, 3 sets
  // typeRope to 1 and clears the rope diameter fraction.
  struct Case {
    double chain, tieDown;
    int sensor;
    int compensation;
    double chainWeight, height, tieWeight;
    int tieFields;  // tiedownRopeCount, tiedownropeDiaZaehl, tiedownropeDiaNenn
    int typeRope, ropeFraction;
  } cases[] = {
      {12.5, 300.0, 3, 1, 12.5, 1.0, 0.0, 0, 1, 0},
      {0.0, 300.0, 1, 2, 0.0, 0.0, 300.0, 1, 0, 1},
      {-1.0, 0.0, 0, 0, 0.0, 0.0, 0.0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    OLDPROJECTROW r;
    r.DataID = 9;
    r.chainWeight = c.chain;
    r.tieDown = c.tieDown;
    r.ropeSensorType = c.sensor;
    ASSERT_TRUE(fixture.AddProject(r));
    OLDNADRPROJECT out;
    const PROJECTRECORD p = Read(9, out);
    EXPECT_EQ(p.typeCompensation, c.compensation) << c.chain;
    EXPECT_DOUBLE_EQ(p.chainWeight, c.chainWeight);
    EXPECT_DOUBLE_EQ(p.hoistingHeight, c.height);
    EXPECT_DOUBLE_EQ(p.weightTieComp, c.tieWeight);
    EXPECT_EQ(p.tiedownRopeCount, c.tieFields);
    EXPECT_EQ(p.tiedownropeDiaZaehl, c.tieFields);
    EXPECT_EQ(p.tiedownropeDiaNenn, c.tieFields);
    EXPECT_EQ(p.typeRope, c.typeRope);
    EXPECT_EQ(p.ropeDiaZaehl, c.ropeFraction);
    EXPECT_EQ(p.ropeDiaNenn, c.ropeFraction);
    EXPECT_EQ(out.ropeSensorType, c.sensor);
    Clear();
  }

  OLDPROJECTROW r;
  r.ids = {5, 6, 7, 8, 9};
  r.starts = {3.5, 4.0, 5.0, 6.0, 7.0};
  r.ends = {13.5, 14.0, 15.0, 16.0, 17.0};
  ASSERT_TRUE(fixture.AddProject(r));
  OLDNADRPROJECT out;
  const PROJECTRECORD p = Read(1, out);
  // The old id and folder must not leak into the new record, which has no id or folder of its own
  // yet; the old folder is handed over in out.oldFolder.
  EXPECT_EQ(p.DataID, -1);
  EXPECT_TRUE(p.DataDir.isEmpty());
  EXPECT_EQ(p.Name, "Lift A");
  EXPECT_EQ(p.aFabriknummer, "F-100");
  EXPECT_EQ(p.aStrasse, "Main St 1");
  EXPECT_EQ(p.aPLZ, "12345");
  EXPECT_EQ(p.aOrt, "Town");
  EXPECT_EQ(p.aCountry, "CH");
  EXPECT_EQ(p.GearIn, 0);
  EXPECT_EQ(p.GearOut, 0);
  EXPECT_DOUBLE_EQ(p.ratedSpeed, 1.6);
  EXPECT_DOUBLE_EQ(p.ratedLoad, 630.0);
  EXPECT_EQ(p.ropeCount, 4);
  EXPECT_EQ(p.typeEmergencyBrake, 3);
  EXPECT_EQ(p.typeSafeties, 2);
  EXPECT_DOUBLE_EQ(p.weightCar, 700.0);
  EXPECT_DOUBLE_EQ(p.weightCW, 1015.0);
  EXPECT_EQ(p.limitID, -1);
  // Ids, starts and ends share one index per test, so the three arrays have to stay in the same
  // order.
  EXPECT_EQ(out.ids, (std::array<int, 5>{5, 6, 7, 8, 9}));
  EXPECT_EQ(out.starts, (std::array<double, 5>{3.5, 4.0, 5.0, 6.0, 7.0}));
  EXPECT_EQ(out.ends, (std::array<double, 5>{13.5, 14.0, 15.0, 16.0, 17.0}));
  EXPECT_EQ(out.created, QDateTime(QDate(2007, 3, 12), QTime(10, 15)));
  EXPECT_EQ(out.oldFolder, "P1");  // the chosen folder is the old data folder itself

  // Without its extension row the project is still read, with no graph folder.
  ASSERT_TRUE(fixture.Exec("DELETE FROM ProjekteExt"));
  OLDNADRPROJECT bare;
  Read(1, bare);
  EXPECT_TRUE(bare.oldFolder.isEmpty());
  // These fields come from the extension row, so without it they must equal an untouched new
  // project's values; the buffer test's id falls to 0 for the same reason.
  const PROJECTRECORD fresh = NewImportedProjectValues();
  const PROJECTRECORD kept = Read(1, bare);
  EXPECT_EQ(kept.typeSafeties, fresh.typeSafeties);
  EXPECT_EQ(kept.typeCompensation, fresh.typeCompensation);
  EXPECT_EQ(kept.tiedownropeDiaNenn, fresh.tiedownropeDiaNenn);
  EXPECT_EQ(kept.ropeDiaNenn, fresh.ropeDiaNenn);
  EXPECT_EQ(bare.ids[OLDTEST_BUFFER], 0);
  // A project that is no longer there is not read.
  OLDNADRPROJECT gone;
  // Id 2 was never added, so the read has to answer false.
  Read(2, gone, false);
}

TEST_F(OldProjects, GraphFolderLiesBelowTheChosenFolder) {
  const QString chosen = fixture.DataFolder();
  // The first two cases depend on this subfolder: the last part of the old path is looked for
  // inside the chosen folder and put before the data folder if it exists there.
  ASSERT_TRUE(QDir(chosen).mkpath("Daten"));
  // A last part of ".." is not followed, since it would lead out of the chosen folder. A data
  // folder that climbs up, starts at the root or names a drive gives an empty result instead of a
  // path.
  struct Case {
    const char* projVerz;
    const char* dataDir;
    const char* expected;
  } cases[] = {
      {"C:\\NADR\\Daten", "P1", "Daten/P1"},  // the chosen folder holds the old data folder
      {"C:\\NADR\\Daten\\", "P1", "Daten/P1"},
      {"D:\\Old\\Messungen", "P1", "P1"},     // the chosen folder is the old data folder
      {"", "P1", "P1"},
      {"C:\\NADR\\..", "P1", "P1"},
      {"C:\\NADR\\Daten", "..\\P1", ""},
      {"C:\\NADR\\Daten", "\\P1", ""},
      {"C:\\NADR\\Daten", "C:P1", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OldGraphFolder(chosen, QString::fromUtf8(c.projVerz), QString::fromUtf8(c.dataDir)),
              QString::fromUtf8(c.expected))
        << c.projVerz << " " << c.dataDir;
  }
}

TEST_F(OldProjects, OldDatabaseIsOpenedReadOnlyAndNeverMade) {
  OLDNADRDBSETTINGS settings;
  settings.driver = QStringLiteral("QSQLITE");
  settings.databaseFile = fixture.File();
  {
    COldNadrDatabase db(settings);
    ASSERT_TRUE(db.IsOpen());
    QSqlQuery q(db.Connection());
    // Reading first proves that the table is there, so the failing DELETE can only be down to the
    // read-only connection.
    EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM version"));
    EXPECT_FALSE(q.exec("DELETE FROM version"));
  }
  settings.databaseFile = fixture.Path("missing.mdb");
  {
    COldNadrDatabase db(settings);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(ListOldProjects(db.Connection()));
  }
  // SQLite by default creates a missing file when it opens one, so a failed open alone wouldn't
  // show that nothing was left on disk.
  EXPECT_FALSE(QFile::exists(settings.databaseFile));
  // The existing file is set again so that the unknown driver is the sole reason for the failure.
  settings.databaseFile = fixture.File();
  settings.driver = QStringLiteral("NOSUCHDRIVER");
  EXPECT_FALSE(COldNadrDatabase(settings).IsOpen());
}

}  // namespace
