/*
 * Checks that project databases of different ages all end at schema version 17 with the same
 * columns. The schema code reads the stored version, runs the steps above it and stores the new
 * version. The tests prepare a database at a chosen version through the fixture, let
 * CProjectSchema work on it, and then look at the tables and the version row with the fixture's
 * own queries. Failures are made with a write lock, a column that already exists and an unknown
 * driver, to show that a broken step leaves no trace. The last test needs no database and compares
 * only SQL text.
 */
#include <gtest/gtest.h>

#include "ProjectDbFixture.h"
#include "projects/CProjectSchema.h"

namespace {
// The first ten columns are those of version 1, and each number below names the step that adds
// what follows it. Numbers left out, such as 4 and 5, add nothing to this table. The lists are
// compared in order, so a column of a new step belongs at the end.
const QStringList kProjekteAt17 = {
    "DataID INTEGER", "Name VARCHAR(255)", "DataDir VARCHAR(255)", "aFabriknummer VARCHAR(255)",
    "aStrasse VARCHAR(255)", "aPLZ VARCHAR(255)", "aOrt VARCHAR(255)", "aCountry VARCHAR(255)",
    "Bemerkung LONGTEXT", "bGeloescht INT",
    // 2
    "SuspIn INT", "SuspOut INT", "GearIn INT", "GearOut INT", "DiaTraction FLOAT", "Dia2Traction FLOAT",
    "DiaCWRoller FLOAT", "DiaCarRoller FLOAT", "DiaOptCar FLOAT", "DiaOptRope FLOAT",
    // 3
    "ISO18738_LimitID INT",
    // 6
    "ratedSpeed FLOAT", "limitID INT",
    // 7
    "ratedLoad FLOAT", "ropeCount INT", "typeCompensation INT", "typeRope INT", "ropeDiaZaehl INT",
    "ropeDiaNenn INT", "typeBelt INT", "chainWeight FLOAT", "hoistingHeight FLOAT", "tiedownRopeCount INT",
    "tiedownropeDiaZaehl INT", "tiedownropeDiaNenn INT", "typeEmergencyBrake INT", "typeSafeties INT",
    "weightCar FLOAT", "weightCW FLOAT", "weightTieComp FLOAT",
    // 8
    "stichmass FLOAT",
    // 12
    "ropeDia_mm FLOAT", "tiedownropeDia_mm FLOAT",
    // 13
    "Installation_Type INT", "escalator_length FLOAT", "escalator_width FLOAT", "escalator_angle FLOAT",
    "escalator_direction FLOAT",
    // 14
    "Elevator_Type INT", "hyd_static_pressure INT", "hyd_noof_pistons INT", "hyd_eff_area_piston INT",
    "hyd_eff_area_total INT", "hyd_dia_piston INT",
    // 15
    "hyd_static_meas_pressure INT",
    // 17
    "BuildingID INT"};

// A version 1 database has no table Limits, so all of these columns come from upgrade steps.
const QStringList kLimitsAt17 = {
    "limitID INTEGER", "name VARCHAR(255)", "maxhorvib_raw FLOAT", "maxvervibconst_raw FLOAT",
    "maxvervibnconst_raw FLOAT", "maxhora95_raw FLOAT", "maxvera95const_raw FLOAT",
    "maxvera95nconst_raw FLOAT", "maxhorrms FLOAT", "maxverrms FLOAT", "maxhorvib_iso FLOAT",
    "maxvervibconst_iso FLOAT", "maxvervibnconst_iso FLOAT", "maxhora95_iso FLOAT",
    "maxvera95const_iso FLOAT", "maxvera95nconst_iso FLOAT", "maxsound FLOAT", "maxjerk FLOAT",
    "maxacc FLOAT", "maxdec FLOAT", "deleted INT", "minspeedpercent FLOAT", "maxspeedpercent FLOAT"};

const QStringList kSensorsAt17 = {
    "sensorID INTEGER", "serial VARCHAR(12)", "calibDate DATE", "prodDate DATE", "lastUseDate DATE",
    "version VARCHAR(10)", "type INT", "bShow INT", "bWarn INT", "weeksTillCalib INT", "uploaded INT",
    "calibPeriod INT"};

const QStringList kBuildingsAt17 = {
    "BuildingID INTEGER", "name VARCHAR(255)", "name2 VARCHAR(255)", "street VARCHAR(255)", "zip VARCHAR(10)",
    "city VARCHAR(255)", "country VARCHAR(255)", "bDeleted INT"};

// The tables in which a fresh and an upgraded database must agree.
const char* const kTables[] = {"Projekte", "version", "Limits", "Sensors", "Buildings"};

class ProjectSchema : public ProjectDbFixture {
protected:
  // Asks with a plain query instead of ReadDatabaseVersion, so that a mistake in that method
  // cannot hide itself.
  int StoredVersion() { return Value("SELECT version FROM version").toInt(); }
};

TEST_F(ProjectSchema, VersionOneDatabaseUpgradesToExactlyTheListedColumns) {
  MakeVersionOneDatabase();
  // A row from before the upgrade is needed to see what the steps put into the new columns of
  // existing projects.
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Name, bGeloescht) VALUES (4, 'old', 0)"));
  CProjectDatabase db(Settings());
  EXPECT_EQ(CProjectSchema::ReadDatabaseVersion(db), 1);
  EXPECT_TRUE(CProjectSchema::UpgradeDatabase(db, 1));

  EXPECT_EQ(StoredVersion(), 17);
  EXPECT_EQ(Columns("Projekte"), kProjekteAt17);
  EXPECT_EQ(Columns("Limits"), kLimitsAt17);
  EXPECT_EQ(Columns("Sensors"), kSensorsAt17);
  EXPECT_EQ(Columns("Buildings"), kBuildingsAt17);
  EXPECT_EQ(Columns("version"), QStringList{"version INT"});
  // The upgrade closes the connection again when it is done.
  EXPECT_FALSE(db.IsOpen());

  // The row that existed at the upgrade got each step's value; steps 7, 8 and 17 leave theirs empty.
  struct {
    const char* column;
    QVariant value;
  } const values[] = {
      {"SuspIn", 1},          {"GearOut", 1},           {"DiaOptRope", 0.0},       {"ISO18738_LimitID", -1},
      {"ratedSpeed", 0.0},    {"limitID", -1},          {"ropeDia_mm", 0.0},       {"tiedownropeDia_mm", 0.0},
      {"Installation_Type", 0}, {"escalator_direction", 0.0}, {"hyd_dia_piston", 0}, {"hyd_static_meas_pressure", 0},
  };
  for (const auto& [column, value] : values)
    EXPECT_EQ(Value(QString("SELECT %1 FROM Projekte WHERE DataID = 4").arg(column)), value) << column;
  for (const char* column : {"ratedLoad", "ropeCount", "weightTieComp", "stichmass", "BuildingID"}) {
    const QVariant value = Value(QString("SELECT %1 FROM Projekte WHERE DataID = 4").arg(column));
    // An invalid QVariant also counts as null, so isValid is needed to tell an empty column from a
    // query that gave nothing.
    EXPECT_TRUE(value.isValid() && value.isNull()) << column;
  }
}

TEST_F(ProjectSchema, FreshDatabaseEqualsAnUpgradedOne) {
  // A second database beside the fixture's own: this one starts at version 1, the fixture's starts
  // with no tables at all.
  TestDatabase upgraded;
  upgraded.MakeVersionOneDatabase();
  {
    CProjectDatabase db(upgraded.Settings());
    ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
  }
  CProjectDatabase fresh(Settings());
  ASSERT_TRUE(CProjectSchema::BringUpToDate(fresh));
  EXPECT_EQ(StoredVersion(), 17);
  // The version table must hold a single row, so the steps have to change that row and not add one
  // each.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM version").toInt(), 1);
  for (const char* table : kTables) EXPECT_EQ(Columns(table), upgraded.Columns(table)) << table;
  EXPECT_EQ(Columns("Projekte"), kProjekteAt17);
}

TEST_F(ProjectSchema, AtVersion16OnlyStep17Runs) {
  CProjectDatabase db(Settings());
  ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
  // The column and the table that step 17 adds are taken away by hand and the version is set back,
  // which gives a database as it stands at version 16.
  ASSERT_TRUE(Exec("ALTER TABLE Projekte DROP COLUMN BuildingID"));
  ASSERT_TRUE(Exec("DROP TABLE Buildings"));
  ASSERT_TRUE(Exec("UPDATE version SET version = 16"));

  EXPECT_EQ(CProjectSchema::ReadDatabaseVersion(db), 16);
  EXPECT_TRUE(CProjectSchema::UpgradeDatabase(db, 16));  // any earlier step would have failed
  EXPECT_EQ(StoredVersion(), 17);
  EXPECT_EQ(Columns("Projekte"), kProjekteAt17);
  EXPECT_EQ(Columns("Buildings"), kBuildingsAt17);
}

TEST_F(ProjectSchema, AtVersion17OrAboveNothingRuns) {
  CProjectDatabase db(Settings());
  ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
  // Version 18 stands for a database that a newer program has already upgraded. It must be
  // accepted as it is and not be set back to 17.
  for (int version : {17, 18}) {
    ASSERT_TRUE(Exec("UPDATE version SET version = ?", {version}));
    EXPECT_TRUE(CProjectSchema::UpgradeDatabase(db, CProjectSchema::ReadDatabaseVersion(db))) << version;
    EXPECT_EQ(StoredVersion(), version);
    EXPECT_EQ(Columns("Projekte"), kProjekteAt17);
    EXPECT_FALSE(db.IsOpen());
  }
}

TEST_F(ProjectSchema, FailedStepKeepsTheVersionBeforeItAndSucceedsAtTheNextStart) {
  MakeVersionOneDatabase();
  CProjectDatabase db(Settings());
  // Another program holds the write lock: the first step cannot write.
  ASSERT_TRUE(Exec("BEGIN IMMEDIATE"));
  // The lock is in force from before the first step, so nothing can be written. The version stays
  // 1, Projekte keeps its ten columns and Limits is not created.
  EXPECT_FALSE(CProjectSchema::BringUpToDate(db));
  ASSERT_TRUE(Exec("COMMIT"));
  EXPECT_EQ(StoredVersion(), 1);
  EXPECT_EQ(Columns("Projekte").size(), 10);
  EXPECT_TRUE(Columns("Limits").isEmpty());

  // With the lock gone the same object runs all the steps from version 1, and nothing has to be
  // repaired first.
  EXPECT_TRUE(CProjectSchema::BringUpToDate(db));
  EXPECT_EQ(StoredVersion(), 17);
  EXPECT_EQ(Columns("Projekte"), kProjekteAt17);
}

// Step 6 adds ratedSpeed and then limitID. With limitID left in the table, the first addition
// works and the second fails on the duplicate name, so the step breaks off half done. Its first
// column then has to be undone together with the rest.
TEST_F(ProjectSchema, StepThatFailsPartWayLeavesNothingOfItAndRunsNoLaterStep) {
  CProjectDatabase db(Settings());
  ASSERT_TRUE(CProjectSchema::CreateInitialTables(db));
  // The initial tables are those of version 1, so the upgrade starts from there.
  ASSERT_TRUE(CProjectSchema::UpgradeDatabase(db, 1));
  // Bring the database back to a version-5 shape whose Projekte already has limitID.
  for (const char* column : {"ratedSpeed", "ratedLoad", "ropeCount", "typeCompensation", "typeRope",
                             "ropeDiaZaehl", "ropeDiaNenn", "typeBelt", "chainWeight", "hoistingHeight",
                             "tiedownRopeCount", "tiedownropeDiaZaehl", "tiedownropeDiaNenn",
                             "typeEmergencyBrake", "typeSafeties", "weightCar", "weightCW", "weightTieComp",
                             "stichmass", "ropeDia_mm", "tiedownropeDia_mm", "Installation_Type",
                             "escalator_length", "escalator_width", "escalator_angle", "escalator_direction",
                             "Elevator_Type", "hyd_static_pressure", "hyd_noof_pistons", "hyd_eff_area_piston",
                             "hyd_eff_area_total", "hyd_dia_piston", "hyd_static_meas_pressure", "BuildingID"})
    ASSERT_TRUE(Exec(QString("ALTER TABLE Projekte DROP COLUMN %1").arg(column))) << column;
  // Sensors is not part of the version 5 shape either. Unless it were dropped here, finding it
  // absent at the end could not show that no step after the failure had run.
  ASSERT_TRUE(Exec("DROP TABLE Sensors"));
  ASSERT_TRUE(Exec("DROP TABLE Buildings"));
  ASSERT_TRUE(Exec("UPDATE version SET version = 5"));
  // Taken after the columns are dropped, so it holds the version 5 columns and the extra limitID.
  const QStringList before = Columns("Projekte");

  EXPECT_FALSE(CProjectSchema::UpgradeDatabase(db, 5));
  // The version belongs to the same unit of work as the step's columns: it still says 5, so the
  // next start would try step 6 again.
  EXPECT_EQ(StoredVersion(), 5);
  EXPECT_EQ(Columns("Projekte"), before);  // no ratedSpeed from the failed step, no ratedLoad from step 7
  EXPECT_TRUE(Columns("Sensors").isEmpty());
}

TEST_F(ProjectSchema, VersionReadsAsZeroWhenItCannotBeRead) {
  CProjectDatabase db(Settings());
  // Zero covers a missing table, an empty table and a failed connection alike, so a caller cannot
  // tell from it which of them happened.
  EXPECT_EQ(CProjectSchema::ReadDatabaseVersion(db), 0);  // no table version
  ASSERT_TRUE(Exec("CREATE TABLE version (version INT)"));
  EXPECT_EQ(CProjectSchema::ReadDatabaseVersion(db), 0);  // no row

  PROJECTDBSETTINGS missing = Settings();
  missing.driver = "QNOSUCHDRIVER";
  CProjectDatabase unreachable(missing);
  EXPECT_EQ(CProjectSchema::ReadDatabaseVersion(unreachable), 0);
  // Zero is below every step, but without a connection no step can run, and that has to be
  // reported as a failure.
  EXPECT_FALSE(CProjectSchema::UpgradeDatabase(unreachable, 0));
  EXPECT_FALSE(CProjectSchema::BringUpToDate(unreachable));
}

TEST_F(ProjectSchema, DatabaseHoldingEitherTableIsNotGivenTheInitialTables) {
  ASSERT_TRUE(Exec("CREATE TABLE version (version INT)"));
  CProjectDatabase db(Settings());
  // One of the two tables is enough for the database to count as already set up. The call then
  // succeeds without doing anything: Projekte is not created and the version table stays without a
  // row.
  EXPECT_TRUE(CProjectSchema::CreateInitialTables(db));
  EXPECT_TRUE(Columns("Projekte").isEmpty());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM version").toInt(), 0);
}

// The schema's statements are written once, with AUTOINCREMENT and LONGTEXT, and ForDriver
// rewrites them for the database in use. With QODBC they pass unchanged.
TEST(ProjectSchemaDialect, CounterAndTypeColumnsFollowTheDriver) {
  // This counter column says NOT NULL and the one in Buildings does not. SQLite must get exactly
  // one NOT NULL for either, so the words are taken over with the counter and not simply left
  // standing behind it.
  const QString limits = "CREATE TABLE Limits (limitID AUTOINCREMENT NOT NULL, name VARCHAR(255))";
  const QString buildings = "CREATE TABLE Buildings (BuildingID AUTOINCREMENT, bDeleted INT)";
  // LONGTEXT becomes TEXT for PostgreSQL, which has no such type. FLOAT becomes DOUBLE for
  // MariaDB, where a plain FLOAT has only single precision; SQLite and PostgreSQL store it in
  // double precision and keep the word.
  const QString text = "CREATE TABLE t (Bemerkung LONGTEXT, d FLOAT)";
  struct {
    const char* driver;
    QString statement;
    const char* expected;
  } const cases[] = {
      {"QSQLITE", limits,
       "CREATE TABLE Limits (limitID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name VARCHAR(255))"},
      {"QSQLITE", buildings,
       "CREATE TABLE Buildings (BuildingID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, bDeleted INT)"},
      {"QSQLITE", text, "CREATE TABLE t (Bemerkung LONGTEXT, d FLOAT)"},
      {"QPSQL", limits, "CREATE TABLE Limits (limitID SERIAL PRIMARY KEY, name VARCHAR(255))"},
      {"QPSQL", text, "CREATE TABLE t (Bemerkung TEXT, d FLOAT)"},
      {"QMYSQL", buildings,
       "CREATE TABLE Buildings (BuildingID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, bDeleted INT)"},
      {"QMARIADB", text, "CREATE TABLE t (Bemerkung LONGTEXT, d DOUBLE)"},
      {"QODBC", limits, "CREATE TABLE Limits (limitID AUTOINCREMENT NOT NULL, name VARCHAR(255))"},
      {"QODBC", text, "CREATE TABLE t (Bemerkung LONGTEXT, d FLOAT)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CProjectSchema::ForDriver(c.statement, c.driver), c.expected) << c.driver;
}
}  // namespace
