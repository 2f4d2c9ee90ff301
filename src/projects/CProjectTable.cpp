/*
 * Loads, creates, marks and removes single rows of the project table, each method opening its own
 * use of the connection. The loaders fill a local record and assign it to the caller's at the very
 * end, so a failure halfway leaves the caller's data intact. Deleting has two stages: a mark in
 * bGeloescht hides a row from the tree and from the name count, and a separate call removes rows
 * so marked.
 */
#include "projects/CProjectTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "projects/CDbTransaction.h"
#include "projects/CDbUse.h"
#include "projects/CLimitTable.h"
#include "projects/ProjectColumns.h"
#include "projects/ProjectFolders.h"
#include "projects/SqlColumn.h"
#include "projects/SqlInsert.h"

namespace {
// Reads every column into its field; false at the first column that the row does not have.
bool ReadRow(const QSqlRecord& row, PROJECTRECORD& record) {
  // A false return leaves the fields read so far changed, so the caller must pass a record it can
  // throw away.
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    // column.field holds one of several member pointer types; visit picks the ReadSqlColumn that
    // fits the type of the member.
    const bool read = std::visit(
        [&](auto field) { return ReadSqlColumn(row, column.name, record.*field); }, column.field);
    if (!read) return false;
  }
  // The comment never carries these two characters.
  record.Bemerkung.remove(QLatin1Char('@'));
  // 0x00B5 is the micro sign. The removal touches the loaded text, not the stored one.
  record.Bemerkung.remove(QChar(0x00B5));
  return true;
}
}  // namespace

bool CProjectTable::LoadProjectRecord(CProjectDatabase& db, int DataID, PROJECTRECORD& record) {
  // Starting from a copy keeps whatever the caller's record holds in fields that no column fills.
  // Unlike LoadProjectNodeRecord, this method also loads rows marked deleted.
  PROJECTRECORD read(record);
  {
    // The surrounding block ends the query and this use of the connection before the limit set is
    // read through db.
    CDbUse use(db);
    if (!use.IsOpen()) return false;
    QSqlQuery query(use.Connection());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT * FROM Projekte WHERE DataID = ?"))) return false;
    query.addBindValue(DataID);
    if (!query.exec() || !query.next()) return false;
    read.DataID = DataID;
    if (!ReadRow(query.record(), read)) return false;
  }
  // A negative weight (from an older database or an imported data file) was never a real one:
  // it reads as not entered, so that no figure or verdict is computed from it.
  for (double* kg : {&read.weightCar, &read.weightCW, &read.ratedLoad})
    if (*kg < 0.0) *kg = 0.0;
  // The copy may still carry the limit set of a project loaded earlier; without clearing, it would
  // survive when the new one is not found. The result of the read is ignored on purpose of that
  // rule: a project without limits still loads.
  read.limitSet.Clear();
  CLimitTable::ReadLimitSet(db, read.limitID, read.limitSet);
  record = read;
  return true;
}

int CProjectTable::CreateProjectRow(CProjectDatabase& db, const QString& name, QSqlError* error) {
  // Gives -1 where the writers of other methods give false, so each failure below can report and
  // return in one line.
  const auto fail = [error](const QSqlError& failure) {
    if (error) *error = failure;
    return -1;
  };
  CDbUse use(db);
  if (!use.IsOpen()) return fail(use.Connection().lastError());
  QSqlDatabase connection = use.Connection();
  // Two statements are needed because DataDir is built from the DataID that the insert hands out.
  CDbTransaction transaction(connection);
  if (!transaction.Began()) return fail(transaction.Error());
  QSqlQuery insert(connection);
  if (!insert.prepare(QStringLiteral(
          "INSERT INTO Projekte (Name, SuspIn, SuspOut, GearIn, GearOut, ropeCount, typeCompensation, "
          "typeRope, ropeDiaZaehl, ropeDiaNenn, typeBelt, tiedownRopeCount, tiedownropeDiaZaehl, "
          "tiedownropeDiaNenn, typeEmergencyBrake, typeSafeties, Installation_Type, bGeloescht, limitID) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
    return fail(insert.lastError());
  insert.addBindValue(name);
  // Binding is by position: the name and these 18 numbers fill the 19 placeholders, so a new
  // column needs its name, its placeholder and its value at the same place in each list.
  for (const int value : {1, 1, 1, 1,      // SuspIn, SuspOut, GearIn, GearOut
                          0, 0, 0, 0, 1,   // ropeCount, typeCompensation, typeRope, ropeDiaZaehl, ropeDiaNenn
                          255,             // typeBelt
                          0, 0, 1,         // tiedownRopeCount, tiedownropeDiaZaehl, tiedownropeDiaNenn
                          0, 1,            // typeEmergencyBrake, typeSafeties
                          0, 0, -1})       // Installation_Type, bGeloescht, limitID
    insert.addBindValue(value);
  const int DataID = ExecInsertReadId(connection, insert, "Projekte", "DataID");
  // The failure can lie in the insert itself or in finding out the new id, so the connection's
  // error serves when the insert has none.
  if (DataID < 0) return fail(insert.lastError().isValid() ? insert.lastError() : connection.lastError());
  QSqlQuery update(connection);
  if (!update.prepare(QStringLiteral("UPDATE Projekte SET DataDir = ? WHERE DataID = ?"))) return fail(update.lastError());
  // DataID 12, for example, gives the folder name "projdt12".
  update.addBindValue(ProjectDataDirName(DataID));
  update.addBindValue(DataID);
  // An update that hits no row counts as a failure too; otherwise a project without its folder
  // name would be committed.
  if (!update.exec() || update.numRowsAffected() == 0) return fail(update.lastError());
  if (!transaction.Commit()) return fail(transaction.Error());
  return DataID;
}

bool CProjectTable::LoadProjectNodeRecord(CProjectDatabase& db, int DataID, PROJECTRECORD& record) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT DataID, Name, DataDir, Installation_Type, Elevator_Type FROM Projekte "
                                    "WHERE bGeloescht = 0 AND DataID = ?")))
    return false;
  query.addBindValue(DataID);
  if (!query.exec() || !query.next()) return false;
  // The query's columns must include the five that ReadProjectNodeRow asks for, or every load
  // would answer false.
  return ReadProjectNodeRow(query.record(), record);
}

bool CProjectTable::ReadProjectNodeRow(const QSqlRecord& row, PROJECTRECORD& record) {
  PROJECTRECORD read;
  if (!ReadSqlColumn(row, "DataID", read.DataID) || !ReadSqlColumn(row, "Name", read.Name) ||
      !ReadSqlColumn(row, "DataDir", read.DataDir) || !ReadSqlColumn(row, "Installation_Type", read.Installation_Type) ||
      !ReadSqlColumn(row, "Elevator_Type", read.Elevator_Type))
    return false;
  record = read;
  return true;
}

bool CProjectTable::MarkProjectDeleted(CProjectDatabase& db, int DataID) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery update(use.Connection());
  if (!update.prepare(QStringLiteral("UPDATE Projekte SET bGeloescht = 1 WHERE DataID = ?"))) return false;
  update.addBindValue(DataID);
  // An UPDATE that matches nothing still executes without error, so the row count is what tells a
  // missing project.
  return update.exec() && update.numRowsAffected() > 0;
}

bool CProjectTable::RemoveHiddenProjectRow(CProjectDatabase& db, int DataID) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery remove(use.Connection());
  // The condition on bGeloescht is in the statement itself, so check and removal cannot drift
  // apart. Finding no such row still answers true.
  if (!remove.prepare(QStringLiteral("DELETE FROM Projekte WHERE DataID = ? AND bGeloescht <> 0"))) return false;
  remove.addBindValue(DataID);
  return remove.exec();
}

int CProjectTable::CountOtherProjectsNamed(CProjectDatabase& db, const QString& name, int DataID) {
  CDbUse use(db);
  if (!use.IsOpen()) return -1;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  // The names are compared in the loop and not in SQL, because simplified() also folds blanks
  // inside the text.
  if (!query.prepare(QStringLiteral("SELECT Name FROM Projekte WHERE DataID <> ? AND bGeloescht = 0"))) return -1;
  query.addBindValue(DataID);
  if (!query.exec()) return -1;
  // As the user sees them: blanks at the ends and runs of blanks inside do not show.
  const QString shown = name.simplified();
  int count = 0;
  // "  Tower   A " and "Tower A" both become "Tower A" and count as equal; "tower a" does not.
  while (query.next())
    if (query.value(0).toString().simplified() == shown) ++count;
  return count;
}
