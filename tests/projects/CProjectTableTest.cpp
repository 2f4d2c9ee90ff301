/*
 * Checks how one project row, with the limit set it refers to, is read from a SQLite database into
 * a PROJECTRECORD. The setup brings the schema up to date, the tests insert rows with plain SQL
 * through the fixture, and LoadProjectRecord reads them back through m_db by DataID. The cases
 * cover value conversion, empty columns, unknown ids and text with quotes. The last tests turn to
 * the connection: a load opens and closes it when needed, leaves one that is already open alone,
 * and works in two threads at once.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "ProjectDbFixture.h"
#include "projects/CLimitTable.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"

namespace {
class ProjectTable : public ProjectDbFixture {
protected:
  // A fatal assertion in SetUp keeps the test body from running, so no test works on a database
  // without the tables.
  void SetUp() override { ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db)); }
  // A limit set row with limits 1.5, 2.5, ... 20.5 in column order.
  void AddLimitSet(int limitID, const QString& name, int deleted) {
    ASSERT_TRUE(Exec("INSERT INTO Limits (limitID, name, deleted) VALUES (?, ?, ?)", {limitID, name, deleted}));
    // The order has to match the index order of limitSet.limits, because a later test expects
    // limits[i] to hold i + 1.5: maxhorvib_raw is index 0 with 1.5, maxspeedpercent is index 19
    // with 20.5.
    const char* const columns[] = {
        "maxhorvib_raw", "maxvervibconst_raw", "maxvervibnconst_raw", "maxhora95_raw", "maxvera95const_raw",
        "maxvera95nconst_raw", "maxhorrms", "maxverrms", "maxhorvib_iso", "maxvervibconst_iso",
        "maxvervibnconst_iso", "maxhora95_iso", "maxvera95const_iso", "maxvera95nconst_iso", "maxsound",
        "maxjerk", "maxacc", "maxdec", "minspeedpercent", "maxspeedpercent"};
    // A column name cannot be bound as an SQL parameter, so it goes into the text; the value and
    // the id are bound.
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(Exec(QString("UPDATE Limits SET %1 = ? WHERE limitID = ?").arg(columns[i]), {i + 1.5, limitID}));
  }
  CProjectDatabase m_db{Settings()};
};

TEST_F(ProjectTable, EveryFieldIsReadFromItsColumn) {
  // Neighbouring columns get different values, so a field filled from the column next to its own
  // fails its check below. A new column needs its value at the same position in both lists.
  ASSERT_TRUE(Exec(
      "INSERT INTO Projekte (DataID, Name, DataDir, aFabriknummer, aStrasse, aPLZ, aOrt, aCountry, Bemerkung, "
      "bGeloescht, SuspIn, SuspOut, GearIn, GearOut, DiaTraction, Dia2Traction, DiaCWRoller, DiaCarRoller, "
      "DiaOptCar, DiaOptRope, ratedSpeed, limitID, ratedLoad, ropeCount, typeCompensation, typeRope, "
      "ropeDia_mm, ropeDiaZaehl, ropeDiaNenn, typeBelt, chainWeight, hoistingHeight, tiedownRopeCount, "
      "tiedownropeDiaZaehl, tiedownropeDiaNenn, tiedownropeDia_mm, typeEmergencyBrake, typeSafeties, "
      "weightCar, weightCW, weightTieComp, stichmass, Installation_Type, escalator_length, escalator_width, "
      "escalator_angle, escalator_direction, Elevator_Type, hyd_static_pressure, hyd_static_meas_pressure, "
      "hyd_noof_pistons, hyd_eff_area_piston, hyd_eff_area_total, hyd_dia_piston) VALUES (7, 'Tower', "
      "'projdt7', 'SN-1', 'Main St 1', '12345', 'Town', 'DE', 'note', 0, 2, 3, 4, 5, 0.61, 0.62, 0.63, 0.64, "
      "0.65, 0.66, 1.75, -1, 630.5, 6, 1, 8, 10.5, 11, 12, 13, 1.25, 42.5, 14, 15, 16, 17, 18, 19, 900.5, "
      "1215.5, 55.5, 1600.5, 1, 20.5, 1.05, 30.5, 2, 1, 2500, 2600, 2, 7000, 14000, 140)"));
  PROJECTRECORD r;
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, 7, r));
  EXPECT_EQ(r.DataID, 7);
  EXPECT_EQ(r.Name, "Tower");
  EXPECT_EQ(r.DataDir, "projdt7");
  EXPECT_EQ(r.aFabriknummer, "SN-1");
  EXPECT_EQ(r.aStrasse, "Main St 1");
  EXPECT_EQ(r.aPLZ, "12345");
  EXPECT_EQ(r.aOrt, "Town");
  EXPECT_EQ(r.aCountry, "DE");
  EXPECT_EQ(r.Bemerkung, "note");
  EXPECT_EQ(r.SuspIn, 2);
  EXPECT_EQ(r.SuspOut, 3);
  EXPECT_EQ(r.GearIn, 4);
  EXPECT_EQ(r.GearOut, 5);
  EXPECT_EQ(r.DiaTraction, 0.61);
  EXPECT_EQ(r.Dia2Traction, 0.62);
  EXPECT_EQ(r.DiaCWRoller, 0.63);
  EXPECT_EQ(r.DiaCarRoller, 0.64);
  EXPECT_EQ(r.DiaOptCar, 0.65);
  EXPECT_EQ(r.DiaOptRope, 0.66);
  EXPECT_EQ(r.ratedSpeed, 1.75);
  EXPECT_EQ(r.limitID, -1);
  EXPECT_EQ(r.ratedLoad, 630.5);
  EXPECT_EQ(r.ropeCount, 6);
  EXPECT_EQ(r.typeCompensation, 1);
  EXPECT_EQ(r.typeRope, 8);
  EXPECT_EQ(r.ropeDia_mm, 10.5);
  EXPECT_EQ(r.ropeDiaZaehl, 11);
  EXPECT_EQ(r.ropeDiaNenn, 12);
  EXPECT_EQ(r.typeBelt, 13);
  EXPECT_EQ(r.chainWeight, 1.25);
  EXPECT_EQ(r.hoistingHeight, 42.5);
  EXPECT_EQ(r.tiedownRopeCount, 14);
  EXPECT_EQ(r.tiedownropeDiaZaehl, 15);
  EXPECT_EQ(r.tiedownropeDiaNenn, 16);
  EXPECT_EQ(r.tiedownropeDia_mm, 17);
  EXPECT_EQ(r.typeEmergencyBrake, 18);
  EXPECT_EQ(r.typeSafeties, 19);
  EXPECT_EQ(r.weightCar, 900.5);
  EXPECT_EQ(r.weightCW, 1215.5);
  EXPECT_EQ(r.weightTieComp, 55.5);
  EXPECT_EQ(r.stichmass, 1600.5);
  EXPECT_EQ(r.Installation_Type, 1);
  EXPECT_EQ(r.escalator_length, 20.5);
  EXPECT_EQ(r.escalator_width, 1.05);
  EXPECT_EQ(r.escalator_angle, 30.5);
  EXPECT_EQ(r.escalator_direction, 2);
  EXPECT_EQ(r.Elevator_Type, 1);
  EXPECT_EQ(r.hyd_static_pressure, 2500);
  EXPECT_EQ(r.hyd_static_meas_pressure, 2600);
  EXPECT_EQ(r.hyd_noof_pistons, 2);
  EXPECT_EQ(r.hyd_eff_area_piston, 7000);
  EXPECT_EQ(r.hyd_eff_area_total, 14000);
  EXPECT_EQ(r.hyd_dia_piston, 140);
}

// U+00B5, the micro sign, is dropped, but the look-alike Greek mu U+03BC stays. Spaces are not
// merged: removing the two micro signs before "end" leaves the spaces on both sides of them, hence
// the double space in the expected text.
TEST_F(ProjectTable, CommentLosesAtAndMicroSignsAndKeepsTheRestInOrder) {
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Bemerkung) VALUES (1, ?)",
                   {QString::fromUtf8("@5 \xC2\xB5m@@ gap \xCE\xBC \xC2\xB5\xC2\xB5 end@")}));
  PROJECTRECORD r;
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, 1, r));
  EXPECT_EQ(r.Bemerkung, QString::fromUtf8("5 m gap \xCE\xBC  end"));
}

TEST_F(ProjectTable, EmptyColumnsReadAsZeroAndEmptyText) {
  // A row as it stands after an upgrade from before version 7: no load, rope or weight values.
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID) VALUES (3)"));
  PROJECTRECORD r;
  // The record starts with leftovers from an earlier use; the load has to overwrite them with zero
  // or empty text instead of skipping columns that hold nothing.
  r.Name = "stale";
  r.ratedLoad = 99;
  r.hyd_dia_piston = 99;
  r.limitID = 99;
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, 3, r));
  EXPECT_TRUE(r.Name.isEmpty());
  EXPECT_EQ(r.ratedLoad, 0.0);
  EXPECT_EQ(r.weightCW, 0.0);
  EXPECT_EQ(r.ropeCount, 0);
  EXPECT_EQ(r.hyd_dia_piston, 0);
  EXPECT_EQ(r.limitID, 0);
}

TEST_F(ProjectTable, FloatColumnsHeldInIntFieldsAreTruncatedTowardZero) {
  // Truncation drops the fraction, so -2.7 gives -2 where rounding down would give -3. Values
  // beyond the int range are clamped: 1e12 becomes INT_MAX. Text that is a number is converted
  // first, and other text gives 0.
  struct {
    QVariant stored;
    int expected;
  } const cases[] = {
      {9.9, 9}, {1.5, 1}, {-2.7, -2}, {0.999, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN}, {"12.8", 12}, {"x", 0},
  };
  int id = 100;
  for (const auto& c : cases) {
    ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, tiedownropeDia_mm, escalator_direction) VALUES (?, ?, ?)",
                     {id, c.stored, c.stored}));
    PROJECTRECORD r;
    ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, id, r));
    EXPECT_EQ(r.tiedownropeDia_mm, c.expected) << c.stored.toString().toStdString();
    EXPECT_EQ(r.escalator_direction, c.expected) << c.stored.toString().toStdString();
    ++id;
  }
}

TEST_F(ProjectTable, ProjectLimitSetIsReadAsStored) {
  AddLimitSet(5, "Strict", 1);  // a set marked deleted is still read
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, limitID) VALUES (1, 5)"));
  PROJECTRECORD r;
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, 1, r));
  EXPECT_EQ(r.limitID, 5);
  EXPECT_EQ(r.limitSet.name, "Strict");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.limitSet.limits[i], i + 1.5) << i;
}

// A limitID without a matching row is no error: the load succeeds, keeps the id and resets the
// set. Set 5 exists so that falling back to some other set would show.
TEST_F(ProjectTable, NoLimitSetOrAnUnknownOneGivesAnEmptySet) {
  AddLimitSet(5, "Strict", 0);
  for (int limitID : {-1, 77}) {
    // Adding 1000 gives each case its own positive DataID: 999 for -1 and 1077 for 77.
    ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, limitID) VALUES (?, ?)", {limitID + 1000, limitID}));
    PROJECTRECORD r;
    r.limitSet.name = "previous";
    r.limitSet.limits.fill(3.0);
    ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, limitID + 1000, r)) << limitID;
    EXPECT_EQ(r.limitID, limitID);
    EXPECT_EQ(r.limitSet, LIMITSETDEF()) << limitID;
  }
}

// On a miss the caller's record stays as it was: the name set beforehand survives and DataID keeps
// its initial -1.
TEST_F(ProjectTable, UnknownProjectAnswersFalseAndChangesNothing) {
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Name) VALUES (1, 'one')"));
  for (int id : {-1, 0, 2}) {
    PROJECTRECORD r;
    r.Name = "kept";
    EXPECT_FALSE(CProjectTable::LoadProjectRecord(m_db, id, r)) << id;
    EXPECT_EQ(r.Name, "kept");
    EXPECT_EQ(r.DataID, -1);
  }
  EXPECT_FALSE(m_db.IsOpen());
}

TEST_F(ProjectTable, RowMissingAColumnIsADatabaseError) {
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Name) VALUES (1, 'one')"));
  ASSERT_TRUE(Exec("ALTER TABLE Projekte DROP COLUMN hyd_dia_piston"));
  PROJECTRECORD r;
  // The row exists, yet one absent column fails the whole load, and the name 'one' does not reach
  // the record.
  EXPECT_FALSE(CProjectTable::LoadProjectRecord(m_db, 1, r));
  EXPECT_TRUE(r.Name.isEmpty());
}

// The project and its limit set share id and name, so each round checks both reads with the same
// text. The final count of four shows that no name ran as SQL.
TEST_F(ProjectTable, NamesWithQuotesAndSqlCharactersReadUnchanged) {
  const QString names[] = {
      "O'Brien's lift", "x'); DROP TABLE Projekte; --", "\"quoted\" %d %s \\ ; --", "Ünïcödé ‘curly’ 50%",
  };
  int id = 1;
  for (const QString& name : names) {
    ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Name, limitID) VALUES (?, ?, ?)", {id, name, id}));
    AddLimitSet(id, name, 0);
    PROJECTRECORD r;
    ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, id, r));
    EXPECT_EQ(r.Name, name);
    EXPECT_EQ(r.limitSet.name, name);
    ++id;
  }
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), 4);
}

TEST_F(ProjectTable, ReadLeavesACallersOpenConnectionOpen) {
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID) VALUES (1)"));
  PROJECTRECORD r;
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, 1, r));
  EXPECT_FALSE(m_db.IsOpen());  // opened for the read, closed after it
  // Now the caller owns the open connection, so the load must not close it; closing is left to the
  // caller.
  ASSERT_TRUE(m_db.Open());
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, 1, r));
  EXPECT_TRUE(m_db.IsOpen());
  m_db.Close();
}

TEST_F(ProjectTable, TwoThreadsReadAtOnce) {
  AddLimitSet(5, "Set", 0);
  for (int id = 1; id <= 20; ++id)
    ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Name, limitID) VALUES (?, ?, 5)", {id, QString("P%1").arg(id)}));
  // Other connections may already be registered, so the end of the test compares with this count
  // and not with zero.
  const int connectionsBefore = QSqlDatabase::connectionNames().size();

  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  // Each thread announces itself and spins until both have started, so that their 200 reads
  // overlap. The shared counter is atomic because both threads add to it.
  auto reader = [&] {
    ++ready;
    while (ready < 2) std::this_thread::yield();
    for (int round = 0; round < 10; ++round) {
      for (int id = 1; id <= 20; ++id) {
        PROJECTRECORD r;
        if (!CProjectTable::LoadProjectRecord(m_db, id, r) || r.Name != QString("P%1").arg(id) ||
            r.limitSet.name != "Set")
          ++failures;
      }
    }
  };
  ASSERT_TRUE(m_db.Open());  // the first thread keeps its connection open meanwhile
  std::thread a(reader), b(reader);
  // Both joins must come before the connection count is checked, since a thread's connection lasts
  // until that thread ends.
  a.join();
  b.join();
  EXPECT_TRUE(m_db.IsOpen());
  m_db.Close();
  EXPECT_EQ(failures, 0);
  // Each thread's connection went away with its thread.
  EXPECT_EQ(QSqlDatabase::connectionNames().size(), connectionsBefore);
}
}  // namespace
