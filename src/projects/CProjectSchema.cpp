/*
 * Brings a database from nothing, or from an older stage, to the newest table layout by running
 * fixed lists of SQL statements. BringUpToDate drives it: create the first tables if none exist,
 * read the stored number, then run each step above that number. Both creation and steps go through
 * RunInTransaction, which passes every statement through ForDriver before executing it. The
 * version number in the database is the only record of progress, so a step that has been released
 * must keep its meaning, and changes belong in a new step.
 */
#include "projects/CProjectSchema.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <initializer_list>

#include "projects/CDbTransaction.h"
#include "projects/CDbUse.h"
#include "projects/SqlColumn.h"

namespace {
// One upgrade step. The initializer_list only refers to its strings and does not own them; that
// works here because the steps live in a namespace-scope array, while a step built in a function
// and handed out would be left pointing at a dead list. A new step goes at the end of the array
// under the next number, and kCurrentVersion in the header has to move with it.
struct UPGRADESTEP {
  // The version that the database has once the step is done; the step runs when the starting
  // version is lower.
  int version;
  // Run in the order given: a table or column must be added before the UPDATE that fills it. The
  // version update comes last, so that without transactions, too, the number rises only after
  // everything before it has succeeded. Its "WHERE version < n" keeps it from ever lowering a
  // higher number.
  std::initializer_list<const char*> statements;
};

// The statements of the version-1 schema, in the counter and type syntax of the upgrades.
const std::initializer_list<const char*> kInitialTables = {
    "CREATE TABLE Projekte (DataID AUTOINCREMENT NOT NULL, Name VARCHAR(255), DataDir VARCHAR(255), "
    "aFabriknummer VARCHAR(255), aStrasse VARCHAR(255), aPLZ VARCHAR(255), aOrt VARCHAR(255), "
    "aCountry VARCHAR(255), Bemerkung LONGTEXT, bGeloescht INT)",
    "CREATE TABLE version (version INT)",
    "INSERT INTO version (version) VALUES (1)",
};

// Every step ends with its own version update.
const UPGRADESTEP kUpgradeSteps[] = {
    {2,
     {"ALTER TABLE Projekte ADD SuspIn INT", "ALTER TABLE Projekte ADD SuspOut INT",
      "ALTER TABLE Projekte ADD GearIn INT", "ALTER TABLE Projekte ADD GearOut INT",
      "ALTER TABLE Projekte ADD DiaTraction FLOAT", "ALTER TABLE Projekte ADD Dia2Traction FLOAT",
      "ALTER TABLE Projekte ADD DiaCWRoller FLOAT", "ALTER TABLE Projekte ADD DiaCarRoller FLOAT",
      "ALTER TABLE Projekte ADD DiaOptCar FLOAT", "ALTER TABLE Projekte ADD DiaOptRope FLOAT",
      "UPDATE Projekte SET SuspIn = 1", "UPDATE Projekte SET SuspOut = 1", "UPDATE Projekte SET GearIn = 1",
      "UPDATE Projekte SET GearOut = 1", "UPDATE Projekte SET DiaTraction = 0",
      "UPDATE Projekte SET Dia2Traction = 0", "UPDATE Projekte SET DiaCWRoller = 0",
      "UPDATE Projekte SET DiaCarRoller = 0", "UPDATE Projekte SET DiaOptCar = 0",
      "UPDATE Projekte SET DiaOptRope = 0", "UPDATE version SET version = 2 WHERE version < 2"}},
    {3,
     {"CREATE TABLE Limits (limitID AUTOINCREMENT NOT NULL, name VARCHAR(255))",
      "ALTER TABLE Limits ADD maxhorvib_raw FLOAT", "ALTER TABLE Limits ADD maxvervibconst_raw FLOAT",
      "ALTER TABLE Limits ADD maxvervibnconst_raw FLOAT", "ALTER TABLE Limits ADD maxhora95_raw FLOAT",
      "ALTER TABLE Limits ADD maxvera95const_raw FLOAT", "ALTER TABLE Limits ADD maxvera95nconst_raw FLOAT",
      "ALTER TABLE Limits ADD maxhorrms FLOAT", "ALTER TABLE Limits ADD maxverrms FLOAT",
      "ALTER TABLE Limits ADD maxhorvib_iso FLOAT", "ALTER TABLE Limits ADD maxvervibconst_iso FLOAT",
      "ALTER TABLE Limits ADD maxvervibnconst_iso FLOAT", "ALTER TABLE Limits ADD maxhora95_iso FLOAT",
      "ALTER TABLE Limits ADD maxvera95const_iso FLOAT", "ALTER TABLE Limits ADD maxvera95nconst_iso FLOAT",
      "ALTER TABLE Limits ADD maxsound FLOAT", "ALTER TABLE Limits ADD maxjerk FLOAT",
      "ALTER TABLE Limits ADD maxacc FLOAT", "ALTER TABLE Limits ADD maxdec FLOAT",
      "ALTER TABLE Projekte ADD ISO18738_LimitID INT", "UPDATE Projekte SET ISO18738_LimitID = -1",
      "UPDATE version SET version = 3 WHERE version < 3"}},
    {4,
     {"ALTER TABLE Limits ADD deleted INT", "UPDATE Limits SET deleted = 0",
      "UPDATE version SET version = 4 WHERE version < 4"}},
    {5,
     {"ALTER TABLE Limits ADD minspeedpercent FLOAT", "UPDATE Limits SET minspeedpercent = 0",
      "ALTER TABLE Limits ADD maxspeedpercent FLOAT", "UPDATE Limits SET maxspeedpercent = 0",
      "UPDATE version SET version = 5 WHERE version < 5"}},
    {6,
     {"ALTER TABLE Projekte ADD ratedSpeed FLOAT", "UPDATE Projekte SET ratedSpeed = 0",
      "ALTER TABLE Projekte ADD limitID INT", "UPDATE Projekte SET limitID = -1",
      "UPDATE version SET version = 6 WHERE version < 6"}},
    {7,
     {"ALTER TABLE Projekte ADD ratedLoad FLOAT", "ALTER TABLE Projekte ADD ropeCount INT",
      "ALTER TABLE Projekte ADD typeCompensation INT", "ALTER TABLE Projekte ADD typeRope INT",
      "ALTER TABLE Projekte ADD ropeDiaZaehl INT", "ALTER TABLE Projekte ADD ropeDiaNenn INT",
      "ALTER TABLE Projekte ADD typeBelt INT", "ALTER TABLE Projekte ADD chainWeight FLOAT",
      "ALTER TABLE Projekte ADD hoistingHeight FLOAT", "ALTER TABLE Projekte ADD tiedownRopeCount INT",
      "ALTER TABLE Projekte ADD tiedownropeDiaZaehl INT", "ALTER TABLE Projekte ADD tiedownropeDiaNenn INT",
      "ALTER TABLE Projekte ADD typeEmergencyBrake INT", "ALTER TABLE Projekte ADD typeSafeties INT",
      "ALTER TABLE Projekte ADD weightCar FLOAT", "ALTER TABLE Projekte ADD weightCW FLOAT",
      "ALTER TABLE Projekte ADD weightTieComp FLOAT", "UPDATE version SET version = 7 WHERE version < 7"}},
    {8, {"ALTER TABLE Projekte ADD stichmass FLOAT", "UPDATE version SET version = 8 WHERE version < 8"}},
    {9,
     {"CREATE TABLE Sensors (sensorID AUTOINCREMENT NOT NULL, serial VARCHAR(12), calibDate DATE, "
      "prodDate DATE, lastUseDate DATE, version VARCHAR(10), type INT, bShow INT, bWarn INT)",
      "UPDATE version SET version = 9 WHERE version < 9"}},
    {10, {"ALTER TABLE Sensors ADD weeksTillCalib INT", "UPDATE version SET version = 10 WHERE version < 10"}},
    {11, {"ALTER TABLE Sensors ADD uploaded INT", "UPDATE version SET version = 11 WHERE version < 11"}},
    {12,
     {"ALTER TABLE Projekte ADD ropeDia_mm FLOAT", "UPDATE Projekte SET ropeDia_mm = 0",
      "ALTER TABLE Projekte ADD tiedownropeDia_mm FLOAT", "UPDATE Projekte SET tiedownropeDia_mm = 0",
      "UPDATE version SET version = 12 WHERE version < 12"}},
    {13,
     {"ALTER TABLE Projekte ADD Installation_Type INT", "UPDATE Projekte SET Installation_Type = 0",
      "ALTER TABLE Projekte ADD escalator_length FLOAT", "UPDATE Projekte SET escalator_length = 0",
      "ALTER TABLE Projekte ADD escalator_width FLOAT", "UPDATE Projekte SET escalator_width = 0",
      "ALTER TABLE Projekte ADD escalator_angle FLOAT", "UPDATE Projekte SET escalator_angle = 0",
      "ALTER TABLE Projekte ADD escalator_direction FLOAT", "UPDATE Projekte SET escalator_direction = 0",
      "UPDATE version SET version = 13 WHERE version < 13"}},
    {14,
     {"ALTER TABLE Projekte ADD Elevator_Type INT", "UPDATE Projekte SET Elevator_Type = 0",
      "ALTER TABLE Projekte ADD hyd_static_pressure INT", "UPDATE Projekte SET hyd_static_pressure = 0",
      "ALTER TABLE Projekte ADD hyd_noof_pistons INT", "UPDATE Projekte SET hyd_noof_pistons = 0",
      "ALTER TABLE Projekte ADD hyd_eff_area_piston INT", "UPDATE Projekte SET hyd_eff_area_piston = 0",
      "ALTER TABLE Projekte ADD hyd_eff_area_total INT", "UPDATE Projekte SET hyd_eff_area_total = 0",
      "ALTER TABLE Projekte ADD hyd_dia_piston INT", "UPDATE Projekte SET hyd_dia_piston = 0",
      "UPDATE version SET version = 14 WHERE version < 14"}},
    {15,
     {"ALTER TABLE Projekte ADD hyd_static_meas_pressure INT", "UPDATE Projekte SET hyd_static_meas_pressure = 0",
      "UPDATE version SET version = 15 WHERE version < 15"}},
    {16,
     {"ALTER TABLE Sensors ADD calibPeriod INT", "UPDATE Sensors SET calibPeriod = 365",
      "UPDATE version SET version = 16 WHERE version < 16"}},
    {17,
     {"CREATE TABLE Buildings (BuildingID AUTOINCREMENT, name VARCHAR(255), name2 VARCHAR(255), "
      "street VARCHAR(255), zip VARCHAR(10), city VARCHAR(255), country VARCHAR(255), bDeleted INT)",
      "ALTER TABLE Projekte ADD BuildingID INT", "UPDATE version SET version = 17 WHERE version < 17"}},
};

// Runs the statements as one transaction: all of them or none (where the driver has
// transactions; otherwise each statement stands by itself). Stops at the first failure and
// sets *error to what failed: the begin, the statement or the commit.
bool RunInTransaction(QSqlDatabase connection, std::initializer_list<const char*> statements, QSqlError* error) {
  // QSqlDatabase is a handle, so this copy by value works on the caller's own connection.
  CDbTransaction transaction(connection);
  bool ok = transaction.Began();
  // Matters only when the begin failed; a later failure replaces it, and on success it is dropped.
  QSqlError failure = transaction.Error();
  // `ok` is part of the loop condition: a failed begin runs no statement at all, and a failed
  // statement is the last one run.
  for (auto statement = statements.begin(); ok && statement != statements.end(); ++statement) {
    QSqlQuery query(connection);
    // Translation happens here and nowhere else, so the lists above can be written once in a
    // single syntax.
    if (!query.exec(CProjectSchema::ForDriver(QString::fromLatin1(*statement), connection.driverName()))) {
      ok = false;
      // Copied now because the query, and its error with it, is gone at the end of this pass.
      failure = query.lastError();
    }
  }
  // After a failed statement the commit is skipped, and the error of that statement is the one
  // kept.
  if (ok && !transaction.Commit()) {
    ok = false;
    failure = transaction.Error();
  }
  // On success *error is not touched, so a caller has to go by the return value and not by the
  // content of *error.
  if (!ok && error) *error = failure;
  return ok;  // a transaction not committed is rolled back as it ends
}

// The connection that did not open: its error, for *error.
bool FailedToOpen(CDbUse& use, QSqlError* error) {
  // The error is read from the connection that `use` still holds; the fixed false lets callers
  // report and return in one line.
  if (error) *error = use.Connection().lastError();
  return false;
}

bool HasTable(const QStringList& tables, const QString& name) {
  // Databases may report names in another case than they were created with: PostgreSQL folds the
  // unquoted Projekte to "projekte". An exact comparison would miss it and try to create the table
  // again.
  return tables.contains(name, Qt::CaseInsensitive);
}
}  // namespace

QString CProjectSchema::ForDriver(const QString& statement, const QString& driver) {
  // Group 1 catches the column name. The optional NOT NULL is part of the match, so it is replaced
  // together with the rest and not left standing twice; the counter of Buildings, written without
  // it, matches as well.
  static const QRegularExpression counter(QStringLiteral("\\b(\\w+) AUTOINCREMENT( NOT NULL)?"));
  QString result = statement;
  if (driver.startsWith(QLatin1String("QSQLITE"))) {
    // "DataID AUTOINCREMENT NOT NULL" becomes "DataID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL".
    // The result contains the word AUTOINCREMENT again and would match a second time, so a
    // statement must pass through here just once.
    result.replace(counter, QStringLiteral("\\1 INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL"));
  } else if (driver.startsWith(QLatin1String("QPSQL"))) {
    // SERIAL brings its own sequence and NOT NULL. FLOAT needs no change on this driver, since it
    // is double precision in PostgreSQL.
    result.replace(counter, QStringLiteral("\\1 SERIAL PRIMARY KEY"));
    result.replace(QStringLiteral(" LONGTEXT"), QStringLiteral(" TEXT"));
  } else if (driver.startsWith(QLatin1String("QMYSQL")) || driver.startsWith(QLatin1String("QMARIADB"))) {
    // MySQL demands that an AUTO_INCREMENT column is a key, hence PRIMARY KEY in the same phrase.
    // LONGTEXT is a native type there and stays.
    result.replace(counter, QStringLiteral("\\1 INT NOT NULL AUTO_INCREMENT PRIMARY KEY"));
    result.replace(QStringLiteral(" FLOAT"), QStringLiteral(" DOUBLE"));  // FLOAT is single precision there
  }
  return result;
}

bool CProjectSchema::CreateInitialTables(CProjectDatabase& db, QSqlError* error) {
  CDbUse use(db);
  if (!use.IsOpen()) return FailedToOpen(use, error);
  QSqlDatabase connection = use.Connection();
  const QStringList tables = connection.tables();
  // One of the two tables is enough to stop, because creating it again would fail. This counts as
  // success, so the caller goes on to the upgrades.
  if (HasTable(tables, QStringLiteral("Projekte")) || HasTable(tables, QStringLiteral("version"))) return true;
  return RunInTransaction(connection, kInitialTables, error);
}

int CProjectSchema::ReadDatabaseVersion(CProjectDatabase& db) {
  CDbUse use(db);
  // 0 lies below every step number, so given to UpgradeDatabase it means that all steps are to
  // run.
  if (!use.IsOpen()) return 0;
  QSqlQuery query(use.Connection());
  // Has to be set before exec; it spares the driver from keeping rows for moving backwards.
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral("SELECT version FROM version")) || !query.next()) return 0;
  return IntFromSql(query.value(0));
}

bool CProjectSchema::UpgradeDatabase(CProjectDatabase& db, int version, QSqlError* error) {
  CDbUse use(db);
  if (!use.IsOpen()) return FailedToOpen(use, error);
  QSqlDatabase connection = use.Connection();
  // The array must be in ascending order, since the loop does not sort. `version` is the starting
  // value and is not updated on the way: with 14, the steps up to 14 are skipped and 15, 16 and 17
  // run.
  for (const UPGRADESTEP& step : kUpgradeSteps) {
    if (version >= step.version) continue;
    // Earlier steps have their own commits and stay. If step 16 fails after 15 succeeded, the
    // stored version is 15, and the next call with that number begins at 16.
    if (!RunInTransaction(connection, step.statements, error)) return false;
  }
  return true;
}

bool CProjectSchema::BringUpToDate(CProjectDatabase& db, QSqlError* error) {
  CDbUse use(db);  // one connection for the whole sequence
  if (!use.IsOpen()) return FailedToOpen(use, error);
  if (!CreateInitialTables(db, error)) return false;
  // The version must be read after the creation: a new database then answers 1, and all steps from
  // 2 on follow.
  return UpgradeDatabase(db, ReadDatabaseVersion(db), error);
}
