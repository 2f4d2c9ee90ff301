#pragma once
// The schema of the project database and its upgrades.
//
// Table version holds one row with the schema version. A new, empty database gets the tables
// of version 1 (Projekte with its initial columns and version); the numbered upgrade steps
// 2 to 17 then add the remaining columns of Projekte and the tables Limits, Sensors and
// Buildings. Each step runs in its own transaction and ends by raising the stored version, so
// a step either happens completely or not at all; the upgrade stops at the first step that
// fails, so that the next start tries that step again instead of passing over it.
#include <QSqlError>
#include <QString>

class CProjectDatabase;

class CProjectSchema {
public:
  // The schema version that the upgrades lead to.
  static constexpr int kCurrentVersion = 17;

  // Each of the functions below that returns false sets *error (when given) to the driver's
  // error of what failed: the connection that did not open, the begin, a statement or the
  // commit; the page names the database's failure to the user by it.

  // Creates the version-1 tables Projekte and version (at version 1) when the database holds
  // neither of them; a database that holds either is left as it is. False when the connection
  // does not open or the creation fails (then nothing is created).
  static bool CreateInitialTables(CProjectDatabase& db, QSqlError* error = nullptr);
  // The stored schema version; 0 when it cannot be read.
  static int ReadDatabaseVersion(CProjectDatabase& db);
  // Runs, in order, each step above version. True when every step that ran succeeded (also
  // when none was needed); false when the connection does not open or a step failed, in which
  // case the failed step and all later ones are left for the next start.
  static bool UpgradeDatabase(CProjectDatabase& db, int version, QSqlError* error = nullptr);
  // The start-up sequence: CreateInitialTables, then UpgradeDatabase(ReadDatabaseVersion()).
  static bool BringUpToDate(CProjectDatabase& db, QSqlError* error = nullptr);

  // A statement of the upgrades written for the database behind driver: counter columns
  // ("AUTOINCREMENT") and the floating-point and long-text types take the driver's own form;
  // for drivers without a known dialect (ODBC) the statement stays as written.
  static QString ForDriver(const QString& statement, const QString& driver);
};
