#include "projects/CLimitTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "projects/CDbUse.h"
#include "projects/SqlColumn.h"

bool CLimitTable::ReadLimitSet(CProjectDatabase& db, int limitID, LIMITSETDEF& set) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT * FROM Limits WHERE limitID = ? ORDER BY name"))) return false;
  query.addBindValue(limitID);
  if (!query.exec() || !query.next()) return false;
  const QSqlRecord row = query.record();
  LIMITSETDEF read;
  if (!ReadSqlColumn(row, "name", read.name)) return false;
  for (int i = 0; i < kLimitCount; ++i)
    if (!ReadSqlColumn(row, kLimitColumnNames[i], read.limits[i])) return false;
  set = read;
  return true;
}
