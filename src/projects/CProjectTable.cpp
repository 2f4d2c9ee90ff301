#include "projects/CProjectTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "projects/CDbUse.h"
#include "projects/CLimitTable.h"
#include "projects/ProjectColumns.h"
#include "projects/SqlColumn.h"

namespace {
// Reads every column into its field; false at the first column that the row does not have.
bool ReadRow(const QSqlRecord& row, PROJECTRECORD& record) {
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    const bool read = std::visit(
        [&](auto field) { return ReadSqlColumn(row, column.name, record.*field); }, column.field);
    if (!read) return false;
  }
  // The comment never carries these two characters.
  record.Bemerkung.remove(QLatin1Char('@'));
  record.Bemerkung.remove(QChar(0x00B5));
  return true;
}
}  // namespace

bool CProjectTable::LoadProjectRecord(CProjectDatabase& db, int DataID, PROJECTRECORD& record) {
  PROJECTRECORD read(record);
  {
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
  read.limitSet.Clear();
  CLimitTable::ReadLimitSet(db, read.limitID, read.limitSet);
  record = read;
  return true;
}
