#pragma once
// Reading project rows of table Projekte.
#include <QSqlError>
#include <QString>

#include "projects/ProjectRecord.h"

class CProjectDatabase;
class QSqlRecord;

class CProjectTable {
public:
  // Reads the row of project DataID into record, then the project's limit set (limitID) from
  // table Limits as stored. True when the row was found and read; a missing limit set leaves
  // limitSet empty and still answers true. No row or a database error answers false and
  // leaves record unchanged. Empty (NULL) columns read as 0 or an empty text; '@' and 'µ' are
  // removed from the comment. A negative car weight, counterweight or rated load reads as 0,
  // not entered.
  static bool LoadProjectRecord(CProjectDatabase& db, int DataID, PROJECTRECORD& record);

  // Adds the row of a new project and returns its DataID, or -1 when nothing was added. The
  // row holds name, the suspension and gear ratios 1:1, the rope and tie-down rope diameter
  // fractions 0/1, belt type 255, safeties type 1, every other count and type 0, installation
  // type 0 (lift), not deleted, no limit set (-1) and DataDir "projdt<DataID>"; every other
  // column keeps the database's default. The row and its DataDir are written in one
  // transaction, so the row exists completely or not at all. On failure `error` (when given)
  // receives the driver's error of what failed: the connection, the begin, a statement or
  // the commit.
  static int CreateProjectRow(CProjectDatabase& db, const QString& name, QSqlError* error = nullptr);

  // Reads what the project tree needs of project DataID (DataID, Name, DataDir,
  // Installation_Type, Elevator_Type) into a fresh record; the other fields keep their
  // defaults. False, leaving record unchanged, when there is no such row, it is marked
  // deleted, or the database fails.
  static bool LoadProjectNodeRecord(CProjectDatabase& db, int DataID, PROJECTRECORD& record);
  // The columns DataID, Name, DataDir, Installation_Type and Elevator_Type of a result row into
  // a fresh record; false, leaving record unchanged, when the row lacks one of them.
  static bool ReadProjectNodeRow(const QSqlRecord& row, PROJECTRECORD& record);

  // Marks project DataID deleted (bGeloescht = 1); its row stays. False when the database
  // fails or there is no such row.
  static bool MarkProjectDeleted(CProjectDatabase& db, int DataID);
  // Removes the row of project DataID when it is marked deleted and never showed as a project,
  // as the row of an import that failed or was killed; a row that shows stays. False when the
  // database fails.
  static bool RemoveHiddenProjectRow(CProjectDatabase& db, int DataID);

  // How many undeleted projects other than DataID have this name as the user sees it (blanks at
  // the ends and runs of blanks inside do not count; case does); -1 when the database fails.
  static int CountOtherProjectsNamed(CProjectDatabase& db, const QString& name, int DataID);
};
